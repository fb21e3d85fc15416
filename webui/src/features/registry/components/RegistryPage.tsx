// The registry of ready-made todos: search and category filters (kept in the address), what is
// suggested for this business, the packs, every template, and the request form.
import { useEffect, useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useNavigate, useSearch } from '@tanstack/react-router';
import type { TodoTemplate } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { templatesQuery } from '../../../entities/todos';
import { useViewStore } from '../../../entities/projects';
import { usePacks, useTemplateMeta, useTemplateStats } from '../api/registryQueries';
import { useToggleLike } from '../api/toggleLike';
import { CATEGORIES, CATEGORY_GROUPS, categoryOf, isGroupId } from '../utils/categories';
import { filterRegistry } from '../utils/filters';
import { RequestForm } from './RequestForm';
import { StartDialog } from './StartDialog';
import { TemplateCard } from './TemplateCard';

export const ADDRESS_DELAY_MS = 300;

// The search text and category as the address carries them, written back once typing pauses.
function useAddressFilters() {
  const search = useSearch({ strict: false }) as { search?: string; category?: string };
  const navigate = useNavigate();
  const [text, setText] = useState(search.search ?? '');
  const category = search.category ?? 'all';
  useEffect(() => {
    if ((search.search ?? '') === text) return;
    const timer = setTimeout(() => {
      void navigate({ to: '.', search: (old: Record<string, unknown>) => ({ ...old, search: text || undefined }), replace: true, resetScroll: false } as never);
    }, ADDRESS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text, search.search, navigate]);
  const setCategory = (id: string) =>
    void navigate({ to: '.', search: (old: Record<string, unknown>) => ({ ...old, category: id === 'all' ? undefined : id }), replace: true, resetScroll: false } as never);
  return { text, setText, category, setCategory };
}

function CategoryFilter({ value, onChange }: { value: string; onChange(id: string): void }) {
  const group = isGroupId(value) ? value : (categoryOf(value)?.group ?? null);
  const chip = (id: string, label: string, pressed: boolean) => (
    <button key={id} type="button" className="filter-chip" aria-pressed={pressed} onClick={() => onChange(id)}>
      {label}
    </button>
  );
  return (
    <div className="registry-filters">
      <div className="chip-row" role="group" aria-label="Category group">
        {chip('all', 'All', value === 'all')}
        {CATEGORY_GROUPS.map((g) => chip(g.id, g.name, group === g.id))}
      </div>
      {group ? (
        <div className="chip-row" role="group" aria-label="Category">
          {chip(group, `All ${CATEGORY_GROUPS.find((g) => g.id === group)?.name ?? ''}`, value === group)}
          {CATEGORIES.filter((c) => c.group === group).map((c) => chip(c.id, c.name, value === c.id))}
        </div>
      ) : null}
    </div>
  );
}

function useBusinessName(projectId: string | null): string | null {
  const context = useQuery({ ...trpc.businessContext.get.queryOptions({ projectId: projectId ?? '' }), enabled: Boolean(projectId) });
  const name = (context.data as { name?: string | null } | null | undefined)?.name;
  return name?.trim() || null;
}

export function RegistryPage() {
  const templates = useQuery(templatesQuery());
  const packs = usePacks();
  const stats = useTemplateStats();
  const meta = useTemplateMeta();
  const like = useToggleLike();
  const projectId = useViewStore((s) => s.projectId);
  const business = useBusinessName(projectId);
  const { text, setText, category, setCategory } = useAddressFilters();
  const [starting, setStarting] = useState<TodoTemplate | null>(null);

  const filtered = useMemo(() => filterRegistry(templates.data ?? [], packs.data ?? [], category, text), [templates.data, packs.data, category, text]);
  const suggested = filtered.templates.filter((t) => meta.data?.[t.id]?.suggested);
  const card = (t: TodoTemplate) => (
    <TemplateCard key={t.id} template={t} stats={stats.data?.[t.id]} onLike={() => like.mutate({ templateId: t.id })} onStart={() => setStarting(t)} />
  );

  return (
    <div className="registry-page">
      <header className="registry-head">
        <h1>TODO Registry</h1>
        <p className="field-note">Ready-made TODOs: pick one and an agent starts on it in your project.</p>
        <input type="search" className="registry-search" aria-label="Search templates" placeholder="Search templates" value={text} onChange={(e) => setText(e.target.value)} />
        <CategoryFilter value={category} onChange={setCategory} />
      </header>
      {templates.isPending ? (
        <ul className="registry-grid" aria-busy="true" aria-label="Loading templates">
          {[0, 1, 2, 3, 4, 5].map((i) => (
            <li key={i} className="registry-card skeleton-card" />
          ))}
        </ul>
      ) : templates.isError ? (
        <div className="registry-empty" role="alert">
          <p>The registry did not load.</p>
          <button type="button" onClick={() => void templates.refetch()}>
            Retry
          </button>
        </div>
      ) : (
        <>
          {suggested.length > 0 ? (
            <section aria-label="Suggested" className="registry-section">
              <h2>{business ? `Suggested for ${business}` : 'Suggested for you'}</h2>
              <ul className="registry-grid">{suggested.map(card)}</ul>
            </section>
          ) : null}
          {filtered.packs.length > 0 ? (
            <section aria-label="Packs" className="registry-section">
              <h2>Packs</h2>
              {filtered.packs.map((p) => (
                <section key={p.id} className="registry-pack" aria-label={p.name}>
                  <h3>{p.name}</h3>
                  {p.description ? <p className="field-note">{p.description}</p> : null}
                  <ul className="registry-grid">{p.templates.map(card)}</ul>
                </section>
              ))}
            </section>
          ) : null}
          <section aria-label="All templates" className="registry-section">
            <h2>All templates</h2>
            {filtered.templates.length === 0 ? (
              <p className="registry-empty">No template matches{text.trim() ? ` “${text.trim()}”` : ''}.</p>
            ) : (
              <ul className="registry-grid">{filtered.templates.map(card)}</ul>
            )}
          </section>
        </>
      )}
      <RequestForm />
      {starting ? <StartDialog template={starting} projectId={projectId} onClose={() => setStarting(null)} /> : null}
    </div>
  );
}
