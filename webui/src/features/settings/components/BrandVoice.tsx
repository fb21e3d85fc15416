// The brand and voice of one project: who the business is, what it does and how its agents speak
// for it. The setup and the agents fill them in; the user can change them here. What the user
// typed stays in the fields until it is saved, also when a save is refused.
import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import type { BusinessContext } from '../../../lib/api/router';
import { useSaveBrand, type BrandFields } from '../api/businessContext';

const fieldsOf = (c: BusinessContext | null | undefined): BrandFields => ({ name: c?.name ?? '', description: c?.description ?? '', brandVoice: c?.brandVoice ?? '' });
const same = (a: BrandFields, b: BrandFields) => a.name.trim() === b.name.trim() && a.description.trim() === b.description.trim() && a.brandVoice.trim() === b.brandVoice.trim();

export function BrandVoice({ projectId, projectName }: { projectId: string; projectName: string }) {
  const context = useQuery(trpc.businessContext.get.queryOptions({ projectId }));
  const save = useSaveBrand(projectId);
  const [draft, setDraft] = useState<BrandFields | null>(null);
  if (context.isPending) return <p className="field-note">Loading brand and voice…</p>;
  if (context.isError) return <p className="field-error">Could not load the brand and voice of this project.</p>;
  const stored = fieldsOf(context.data);
  const shown = draft ?? stored;
  const edit = (field: keyof BrandFields, value: string) => setDraft({ ...shown, [field]: value });
  const changed = draft !== null && !same(draft, stored);
  const submit = () => {
    if (!draft || !changed || !draft.name.trim()) return;
    const fields = { name: draft.name.trim(), description: draft.description.trim(), brandVoice: draft.brandVoice.trim() };
    save.mutate({ fields, exists: Boolean(context.data) }, { onSuccess: () => setDraft(null) });
  };
  return (
    <form
      className="brand-form"
      aria-label={`Brand and voice of ${projectName}`}
      onSubmit={(e) => {
        e.preventDefault();
        submit();
      }}
    >
      {!context.data ? <p className="field-note">No brand or voice set up for this project yet. The setup fills them in, or enter them here.</p> : null}
      <label className="field">
        <span className="field-label">Business name</span>
        <input value={shown.name} maxLength={200} placeholder="Your business" onChange={(e) => edit('name', e.target.value)} />
      </label>
      <label className="field">
        <span className="field-label">What it does</span>
        <textarea rows={2} value={shown.description} maxLength={4000} placeholder="What the business offers, and to whom" onChange={(e) => edit('description', e.target.value)} />
      </label>
      <label className="field">
        <span className="field-label">Brand voice</span>
        <textarea rows={3} value={shown.brandVoice} maxLength={4000} placeholder="How the agents write for it: tone, words to use and to avoid" onChange={(e) => edit('brandVoice', e.target.value)} />
      </label>
      <div className="settings-actions">
        {changed && !shown.name.trim() ? <span className="field-error">The business needs a name.</span> : null}
        {changed ? (
          <button type="button" disabled={save.isPending} onClick={() => setDraft(null)}>
            Discard
          </button>
        ) : null}
        <button type="submit" className="primary" disabled={!changed || !shown.name.trim() || save.isPending}>
          {save.isPending ? 'Saving…' : 'Save brand and voice'}
        </button>
      </div>
    </form>
  );
}
