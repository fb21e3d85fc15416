// The project's brand as the agents work with it: who the business is and how it speaks. It reads
// the project's business context, which the realtime layer keeps current while an agent refines
// it; changing it is the settings' and the agents' business.
import '../brand.css';
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { openSettings } from '../../../entities/settings';

interface BusinessContext {
  name?: string | null;
  description?: string | null;
  brandVoice?: string | null;
}

function Field({ label, value, empty }: { label: string; value: string | null | undefined; empty: string }) {
  const text = value?.trim();
  return (
    <div className="brand-field">
      <dt>{label}</dt>
      <dd className={text ? undefined : 'brand-empty'}>{text || empty}</dd>
    </div>
  );
}

// On its own page the title is the page's heading; beside a todo's chat, the todo's title is.
export function BrandWorkspace({ projectId, page = false }: { projectId: string | null; page?: boolean }) {
  const Title = page ? 'h1' : 'h2';
  const context = useQuery({ ...trpc.businessContext.get.queryOptions({ projectId: projectId ?? '' }), enabled: Boolean(projectId) });
  const c = context.data as BusinessContext | null | undefined;
  let body;
  if (!projectId) body = <p className="brand-note">No project is open.</p>;
  else if (context.isPending) body = <p className="brand-note" aria-busy="true">Loading the brand…</p>;
  else if (context.isError) body = <p className="brand-note brand-error" role="alert">The brand of this project could not be loaded.</p>;
  else if (!c) body = <p className="brand-note">No brand set up for this project yet. The agent fills it in as it learns about the business.</p>;
  else
    body = (
      <dl className="brand-fields">
        <Field label="Business" value={c.name} empty="No name yet" />
        <Field label="What it does" value={c.description} empty="No description yet" />
        <Field label="Brand voice" value={c.brandVoice} empty="No voice defined yet" />
      </dl>
    );
  return (
    <section className="brand-workspace" aria-labelledby="brand-workspace-title">
      <header className="brand-head">
        <Title id="brand-workspace-title" className="brand-title">
          Brand
        </Title>
        <button type="button" className="brand-settings" onClick={() => openSettings('context')}>
          Brand settings
        </button>
      </header>
      <div className="brand-body">{body}</div>
    </section>
  );
}
