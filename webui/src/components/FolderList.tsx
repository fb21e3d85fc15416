// The folders of one machine, each with a way to remove it, and a field that adds one. The
// caller saves the whole new list. `own`: the machine's own folders, which it offers every agent
// that has none of its own there, rather than one agent's folders on it.
import { useState } from 'react';

interface Props {
  name: string;
  folders: readonly string[];
  onSave: (paths: string[]) => void;
  own?: boolean;
  busy?: boolean;
}

const MAX_PATH = 1024;

// Why a typed folder cannot be saved, or null. Machines take only absolute paths: a POSIX one, or
// a Windows drive or network path.
export function folderProblem(path: string): string | null {
  if (path.length > MAX_PATH) return `A folder path is at most ${MAX_PATH} characters.`;
  if (path.includes('\0')) return 'A folder path cannot contain a NUL character.';
  if (!(path.startsWith('/') || /^[A-Za-z]:[\\/]/.test(path) || path.startsWith('\\\\'))) {
    return `"${path}" is not an absolute path: give the whole path from the root, like /home/you/${path.replace(/^[.~/\\]+/, '') || 'project'}.`;
  }
  return null;
}

export function FolderList({ name, folders, onSave, own = false, busy = false }: Props) {
  const [path, setPath] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const errorId = `folder-error-${own ? 'own-' : ''}${name.replace(/[^A-Za-z0-9_-]/g, '-')}`;
  return (
    <div className="machine-folders">
      {folders.length ? (
        <ul aria-label={own ? `${name}'s own folders` : `Folders on ${name}`}>
          {folders.map((f) => (
            <li key={f}>
              <code>{f}</code>
              <button type="button" className="icon-button" aria-label={own ? `Remove ${f} from ${name}` : `Remove folder ${f}`} disabled={busy} onClick={() => onSave(folders.filter((x) => x !== f))}>
                ×
              </button>
            </li>
          ))}
        </ul>
      ) : (
        <p className="field-note">{own ? 'This machine offers no folders of its own.' : "No folders: the agent starts in the machine's default folder."}</p>
      )}
      <form
        className="folder-add"
        onSubmit={(e) => {
          e.preventDefault();
          const p = path.trim();
          const refused = p ? folderProblem(p) : null;
          setProblem(refused);
          // A refused path stays in the field to be corrected.
          if (refused) return;
          if (p && !folders.includes(p)) onSave([...folders, p]);
          setPath('');
        }}
      >
        <input
          aria-label={own ? `New folder of ${name}` : `New folder on ${name}`}
          placeholder="/path/to/project"
          value={path}
          aria-invalid={problem ? true : undefined}
          aria-describedby={problem ? errorId : undefined}
          onChange={(e) => {
            setPath(e.target.value);
            setProblem(null);
          }}
        />
        <button type="submit" disabled={!path.trim() || busy}>
          Add folder
        </button>
      </form>
      {problem ? (
        <p id={errorId} className="form-error" role="alert">
          {problem}
        </p>
      ) : null}
    </div>
  );
}
