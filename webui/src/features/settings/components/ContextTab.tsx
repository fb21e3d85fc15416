// Brand, voice, files and vault: what the agents know of the user's business, per project, and
// starting the set-up over.
import { useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useProjectList, useViewStore } from '../../projects';
import { trpc } from '../../../lib/api/trpc';
import { ConfirmDialog } from '../../../components/ui/confirm-dialog';
import { showError, showSuccess } from '../../../components/ui/toast';
import { useShowSetupAgain } from '../../onboarding';
import { appNavigate } from '../../workspace';
import { useSettingsDialog } from '../stores/settingsDialog';
import { Section, SettingRow } from './rows';
import { BrowserFolders } from './BrowserFolders';

interface BusinessContext {
  name?: string | null;
  brandVoice?: string | null;
  description?: string | null;
}

function BrandSummary({ projectId }: { projectId: string }) {
  const context = useQuery(trpc.businessContext.get.queryOptions({ projectId }));
  if (context.isPending) return <p className="field-note">Loading brand and voice…</p>;
  if (context.isError) return <p className="field-error">Could not load the brand and voice of this project.</p>;
  const c = context.data as BusinessContext | null;
  if (!c) return <p className="field-note">No brand or voice set up for this project yet.</p>;
  return (
    <dl className="brand-summary">
      <dt>Brand</dt>
      <dd>{c.name || '—'}</dd>
      <dt>Voice</dt>
      <dd>{c.brandVoice || c.description || '—'}</dd>
    </dl>
  );
}

function RestartDialog({ projectId, onClose }: { projectId: string; onClose(): void }) {
  const qc = useQueryClient();
  const restart = useMutation(
    trpc.businessContext.restartSetup.mutationOptions({
      onSuccess: () => {
        void qc.invalidateQueries({ queryKey: trpc.businessContext.get.queryKey({ projectId }) });
        showSuccess('Business context removed — onboarding starts fresh');
        onClose();
      },
      onError: () => showError('Error', 'The set-up could not be restarted'),
    }),
  );
  return (
    <ConfirmDialog title="Restart setup" confirmLabel="Delete & restart" busy={restart.isPending} onCancel={onClose} onConfirm={() => restart.mutate({ projectId })}>
      <p className="dialog-text">This deletes the business context and brand voice of this project, and the set-up starts again.</p>
    </ConfirmDialog>
  );
}

export function ContextTab() {
  const projects = useProjectList();
  const current = useViewStore((s) => s.projectId);
  const [chosen, setChosen] = useState<string | null>(null);
  const [restarting, setRestarting] = useState(false);
  const showAgain = useShowSetupAgain((todoId) => {
    useSettingsDialog.getState().closeSettings();
    appNavigate(`/t/${todoId}`);
  });
  const list = projects.data ?? [];
  const projectId = chosen ?? (list.some((p) => p.id === current) ? current : (list[0]?.id ?? null));
  return (
    <>
      <Section title="Brand and voice">
        <p className="field-note">Brand and voice are per project — each board can speak differently.</p>
        <SettingRow title="Project">
          {projects.isPending ? (
            <span className="field-note">Loading…</span>
          ) : (
            <select aria-label="Project" value={projectId ?? ''} onChange={(e) => setChosen(e.target.value)} disabled={list.length === 0}>
              {list.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </select>
          )}
        </SettingRow>
        {projectId ? <BrandSummary projectId={projectId} /> : null}
      </Section>
      <Section title="Workspace files">
        <p className="field-note">Your workspace, shared by every project.</p>
        {/* --- The folders this browser holds. */}
        <BrowserFolders />
      </Section>
      <Section title="Vault">
        <p className="field-note">Your secrets and connections, shared by every project.</p>
      </Section>
      <Section title="Setup">
        <SettingRow title="Show setup again" description="Runs the setup once more; keeps the business context and brand voice">
          <button type="button" disabled={!projectId || showAgain.isPending} onClick={() => projectId && showAgain.mutate(projectId)}>
            {showAgain.isPending ? 'Opening…' : 'Show setup again'}
          </button>
        </SettingRow>
        <SettingRow title="Restart setup" description="Deletes this project's business context and brand voice">
          <button type="button" className="danger" disabled={!projectId} onClick={() => setRestarting(true)}>
            Restart setup
          </button>
        </SettingRow>
      </Section>
      {restarting && projectId ? <RestartDialog projectId={projectId} onClose={() => setRestarting(false)} /> : null}
    </>
  );
}
