// The board's own cards beside the work: the masthead (the project's brand and its set-up, with
// the machines online) and the one open chrome card, its voice, its files or its vault.
import { memo } from 'react';
import { useQuery } from '@tanstack/react-query';
import type { Device, DeviceToolState, Edge } from '../../../lib/api/router';
import { deviceListQuery, edgeListQuery } from '../../../entities/devices';
import { useBrowserFolders } from '../../../entities/folders';
import { useShowSetupAgain } from '../../../entities/onboarding';
import { appNavigate, useWorkspaceStore } from '../../../entities/workspace';
import { useBusinessContext } from '../api/businessContext';
import type { ChromeCardId } from '../logic/weights';

const online = (m: { status?: string }) => m.status === 'ONLINE';

export const MastheadCard = memo(function MastheadCard({ projectId, readOnly }: { projectId: string; readOnly: boolean }) {
  const brand = useBusinessContext(projectId, true);
  const devices = useQuery(deviceListQuery());
  const setup = useShowSetupAgain((todoId) => appNavigate(`/${projectId}/${todoId}`));
  const tiles = (devices.data ?? []).filter(online);
  const c = brand.data;
  return (
    <section className="board-card masthead-card" aria-label="Masthead">
      {c ? (
        <div className="masthead-brand">
          <h2 className="group-card-title">{c.name || 'Your brand'}</h2>
          {c.description ? <p className="masthead-text">{c.description}</p> : null}
        </div>
      ) : (
        <p className="card-empty">{brand.isPending ? 'Loading the brand…' : 'No brand set up for this project yet.'}</p>
      )}
      <div className="masthead-setup">
        <button type="button" className="small" onClick={() => useWorkspaceStore.getState().openPage('brand')}>
          Open brand
        </button>
        {readOnly ? null : (
          <button type="button" className="small" disabled={setup.isPending} onClick={() => setup.mutate({ projectId })}>
            Show setup again
          </button>
        )}
      </div>
      {tiles.length ? (
        <ul className="masthead-tiles" aria-label="Machines online">
          {tiles.map((d) => (
            <li key={d.id} className="masthead-tile">
              <span className="status-dot" data-status="ONLINE" aria-hidden="true" />
              {d.name}
            </li>
          ))}
        </ul>
      ) : null}
    </section>
  );
});

function VoiceCard({ projectId }: { projectId: string }) {
  const brand = useBusinessContext(projectId, true);
  const voice = brand.data?.brandVoice?.trim();
  return (
    <>
      <h2 className="group-card-title">Voice</h2>
      {voice ? <p className="masthead-text">{voice}</p> : <p className="card-empty">{brand.isPending ? 'Loading the voice…' : 'No brand voice yet: the brand agent writes one with you.'}</p>}
      <button type="button" className="small" onClick={() => useWorkspaceStore.getState().openPage('brand')}>
        Edit the voice
      </button>
    </>
  );
}

// The folders the agents work in: each online machine's, then the ones this browser shares.
function FilesCard() {
  const devices = useQuery(deviceListQuery());
  const edges = useQuery(edgeListQuery());
  const browser = useBrowserFolders((s) => s.folders);
  const shown = ((devices.data ?? []) as Device[]).filter(online);
  // An edge that runs on a listed device shares that device's folders: listed once.
  const ids = new Set(shown.map((d) => d.id));
  const machines: { id: string; name: string; paths: string[] }[] = [
    ...shown.map((d) => ({ id: d.id, name: d.name, paths: d.workspacePaths ?? [] })),
    ...((edges.data ?? []) as Edge[])
      .filter((e) => online(e) && !(e.deviceId && ids.has(e.deviceId)))
      .map((e) => ({ id: e.id, name: e.name ?? e.id, paths: e.workspacePaths ?? e.workspacepaths ?? [] })),
  ].filter((m) => m.paths.length);
  return (
    <>
      <h2 className="group-card-title">Files</h2>
      {machines.length === 0 && browser.length === 0 ? <p className="card-empty">No shared folders yet: add one to a machine in the agent settings.</p> : null}
      {machines.map((m) => (
        <div key={m.id} className="wall-list-group">
          <h3 className="wall-list-title">{m.name}</h3>
          <ul className="wall-list">
            {m.paths.map((p) => (
              <li key={p} title={p}>
                {p}
              </li>
            ))}
          </ul>
        </div>
      ))}
      {browser.length ? (
        <div className="wall-list-group">
          <h3 className="wall-list-title">This browser</h3>
          <ul className="wall-list">
            {browser.map((f) => (
              <li key={f.id}>{f.name}</li>
            ))}
          </ul>
        </div>
      ) : null}
    </>
  );
}

const signedIn = (tools: Record<string, DeviceToolState> | undefined) =>
  Object.entries(tools ?? {})
    .filter(([, t]) => t.installed && t.authenticated)
    .map(([id]) => id);

// The connections the agents may use: the tools signed in on each machine.
function VaultCard() {
  const devices = useQuery(deviceListQuery());
  const edges = useQuery(edgeListQuery());
  const rows = [
    ...((devices.data ?? []) as Device[]).map((d) => ({ id: d.id, name: d.name, tools: signedIn(d.metadata?.installedTools ?? undefined) })),
    ...((edges.data ?? []) as Edge[]).map((e) => ({ id: e.id, name: e.name ?? e.id, tools: signedIn(e.installedTools) })),
  ].filter((r) => r.tools.length);
  return (
    <>
      <h2 className="group-card-title">Vault</h2>
      {rows.length === 0 ? <p className="card-empty">No signed-in connections yet.</p> : null}
      {rows.map((r) => (
        <div key={r.id} className="wall-list-group">
          <h3 className="wall-list-title">{r.name}</h3>
          <ul className="wall-list">
            {r.tools.map((t) => (
              <li key={t}>{t}</li>
            ))}
          </ul>
        </div>
      ))}
    </>
  );
}

const CHROME_LABEL: Record<ChromeCardId, string> = { voice: 'Voice', files: 'Files', vault: 'Vault' };

export const ChromeCard = memo(function ChromeCard({ card, projectId }: { card: ChromeCardId; projectId: string }) {
  return (
    <section className="board-card chrome-card" aria-label={CHROME_LABEL[card]}>
      {card === 'voice' ? <VoiceCard projectId={projectId} /> : card === 'files' ? <FilesCard /> : <VaultCard />}
    </section>
  );
});
