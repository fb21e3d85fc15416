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

export function FolderList({ name, folders, onSave, own = false, busy = false }: Props) {
  const [path, setPath] = useState('');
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
          if (p && !folders.includes(p)) onSave([...folders, p]);
          setPath('');
        }}
      >
        <input aria-label={own ? `New folder of ${name}` : `New folder on ${name}`} placeholder="/path/to/project" value={path} onChange={(e) => setPath(e.target.value)} />
        <button type="submit" disabled={!path.trim() || busy}>
          Add folder
        </button>
      </form>
    </div>
  );
}
