// Brand, voice, files and vault: what the agents know of the user's business, per project, the
// workspace and the connections every project shares, and starting the set-up over.
import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useProjectList, useViewStore } from '../../../entities/projects';
import { trpc } from '../../../lib/api/trpc';
import { ConfirmDialog } from '../../../components/ui/confirm-dialog';
import { showError, showSuccess } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';
import { useShowSetupAgain } from '../../../entities/onboarding';
import { appNavigate } from '../../../entities/workspace';
import { useSettingsDialog } from '../../../entities/settings';
import { Section, SettingRow } from '../../../components/SettingRows';
import { BrandVoice } from './BrandVoice';
import { Vault } from './Vault';
import { WorkspaceFiles } from './WorkspaceFiles';

// After the business context is gone the set-up runs again from the start, in a new setup todo.
function RestartDialog({ projectId, onRestarted, onClose }: { projectId: string; onRestarted(): void; onClose(): void }) {
  const qc = useQueryClient();
  const restart = useMutation(
    trpc.businessContext.restartSetup.mutationOptions({
      onSuccess: () => {
        qc.setQueryData(trpc.businessContext.get.queryKey({ projectId }), null);
        void qc.invalidateQueries({ queryKey: trpc.project.list.pathKey() });
        showSuccess('Business context removed — onboarding starts fresh');
        onClose();
        onRestarted();
      },
      onError: (e) => showError('Error', `The setup could not be restarted: ${errorText(e)}`),
    }),
  );
  return (
    <ConfirmDialog title="Restart setup" confirmLabel="Delete & restart" busy={restart.isPending} onCancel={onClose} onConfirm={() => restart.mutate({ projectId })}>
      <p className="dialog-text">This deletes the business context and brand voice of this project, and the setup starts again.</p>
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
  const project = list.find((p) => p.id === projectId);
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
        {projectId ? <BrandVoice key={projectId} projectId={projectId} projectName={project?.name ?? 'this project'} /> : null}
      </Section>
      <Section title="Workspace files">
        <p className="field-note">Your workspace, shared by every project.</p>
        <WorkspaceFiles />
      </Section>
      <Section title="Vault">
        <p className="field-note">Your secrets and connections, shared by every project.</p>
        <Vault />
      </Section>
      <Section title="Setup">
        <SettingRow title="Show setup again" description="Runs the setup once more; keeps the business context and brand voice">
          <button type="button" disabled={!projectId || showAgain.isPending} onClick={() => projectId && showAgain.mutate({ projectId })}>
            {showAgain.isPending ? 'Opening…' : 'Show setup again'}
          </button>
        </SettingRow>
        <SettingRow title="Restart setup" description="Deletes this project's business context and brand voice, then runs the setup from the start">
          <button type="button" className="danger" disabled={!projectId || showAgain.isPending} onClick={() => setRestarting(true)}>
            Restart setup
          </button>
        </SettingRow>
      </Section>
      {restarting && projectId ? <RestartDialog projectId={projectId} onRestarted={() => showAgain.mutate({ projectId, fresh: true })} onClose={() => setRestarting(false)} /> : null}
    </>
  );
}
