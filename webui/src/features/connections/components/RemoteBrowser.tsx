// One remote's folders and files: open folders, go up, make a folder, delete what the provider
// lets the user delete.
import { useCallback, useEffect, useState } from 'react';
import { ConfirmDialog } from '../../../components/ui/confirm-dialog';
import { failOnExit, runCommand, useMachineIdentity } from '../../../lib/device';
import type { ToolMachine } from '../../../entities/tools';
import { BROWSE_MS, browseCommand, folderNameError, folderOpCommand, joinPath, parseListing, type Entry, type RcloneProvider } from '../logic/rclone';
import { errorText } from '../../../lib/errors';
import { InlineError } from '../../../components/InlineError';

export function RemoteBrowser({ machine, remote, title, provider }: { machine: ToolMachine; remote: string; title: string; provider: RcloneProvider | null }) {
  const [path, setPath] = useState('');
  const [entries, setEntries] = useState<Entry[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [folder, setFolder] = useState('');
  const [busy, setBusy] = useState(false);
  const [deleting, setDeleting] = useState<Entry | null>(null);
  const target = useMachineIdentity(machine);

  const load = useCallback(
    async (p: string) => {
      setEntries(null);
      setError(null);
      try {
        const r = await runCommand(target, browseCommand(remote, p), { timeoutMs: BROWSE_MS });
        failOnExit(r, 'rclone');
        setEntries(parseListing(r.stdout));
      } catch (e) {
        setEntries([]);
        setError(errorText(e));
      }
    },
    [target, remote],
  );
  useEffect(() => {
    void load(path);
  }, [load, path]);

  const op = async (kind: 'mkdir' | 'delete', p: string) => {
    if (!provider) return;
    setBusy(true);
    setError(null);
    try {
      const r = await runCommand(target, folderOpCommand(provider, kind, remote, p), { timeoutMs: BROWSE_MS });
      failOnExit(r, 'rclone');
      await load(path);
      return true;
    } catch (e) {
      setError(errorText(e));
      return false;
    } finally {
      setBusy(false);
    }
  };

  const makeFolder = async () => {
    const name = folder.trim();
    const bad = folderNameError(name);
    if (bad) return setError(bad);
    if (name && (await op('mkdir', joinPath(path, name)))) setFolder('');
  };

  const crumbs = path ? path.split('/') : [];
  return (
    <section className="remote-browser" aria-label={`Files in ${title}`}>
      <nav className="crumbs" aria-label="Folder">
        <button type="button" className="link-button" onClick={() => setPath('')} disabled={!path}>
          {title}
        </button>
        {crumbs.map((c, i) => (
          <span key={`${i}-${c}`}>
            {' / '}
            <button type="button" className="link-button" disabled={i === crumbs.length - 1} onClick={() => setPath(crumbs.slice(0, i + 1).join('/'))}>
              {c}
            </button>
          </span>
        ))}
      </nav>
      {entries === null ? (
        <p className="field-note" aria-busy="true">
          Loading…
        </p>
      ) : entries.length === 0 && !error ? (
        <p className="field-note">This folder is empty.</p>
      ) : (
        <ul className="entries" aria-label="Entries">
          {entries.map((e) => (
            <li key={e.Path} className="entry">
              {e.IsDir ? (
                <button type="button" className="link-button entry-name" onClick={() => setPath(joinPath(path, e.Name))}>
                  📁 {e.Name}
                </button>
              ) : (
                <span className="entry-name">📄 {e.Name}</span>
              )}
              {provider?.delete ? (
                <button type="button" className="icon-button" aria-label={`Delete ${e.Name}`} disabled={busy} onClick={() => setDeleting(e)}>
                  ×
                </button>
              ) : null}
            </li>
          ))}
        </ul>
      )}
      <InlineError message={error} />
      {provider?.mkdir ? (
        <form
          className="folder-add"
          onSubmit={(e) => {
            e.preventDefault();
            void makeFolder();
          }}
        >
          <input aria-label="New folder name" placeholder="New folder" value={folder} onChange={(e) => setFolder(e.target.value)} />
          <button type="submit" disabled={!folder.trim() || busy}>
            New folder
          </button>
        </form>
      ) : null}
      {deleting ? (
        <ConfirmDialog
          title={`Delete ${deleting.Name}?`}
          confirmLabel="Delete"
          onCancel={() => setDeleting(null)}
          onConfirm={() => {
            const p = joinPath(path, deleting.Name);
            setDeleting(null);
            void op('delete', p);
          }}
        >
          <p>{deleting.IsDir ? 'The folder and everything in it is removed from the storage.' : 'The file is removed from the storage.'}</p>
        </ConfirmDialog>
      ) : null}
    </section>
  );
}
