// The folders of one machine, each with a way to remove it, and a field that adds one. The
// caller saves the whole new list.
import { useState } from 'react';

export function FolderList({ name, folders, onSave }: { name: string; folders: readonly string[]; onSave: (paths: string[]) => void }) {
  const [path, setPath] = useState('');
  return (
    <div className="machine-folders">
      {folders.length ? (
        <ul aria-label={`Folders on ${name}`}>
          {folders.map((f) => (
            <li key={f}>
              <code>{f}</code>
              <button type="button" className="icon-button" aria-label={`Remove folder ${f}`} onClick={() => onSave(folders.filter((x) => x !== f))}>
                ×
              </button>
            </li>
          ))}
        </ul>
      ) : (
        <p className="field-note">No folders: the agent starts in the machine's default folder.</p>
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
        <input aria-label={`New folder on ${name}`} placeholder="/path/to/project" value={path} onChange={(e) => setPath(e.target.value)} />
        <button type="submit" disabled={!path.trim()}>
          Add folder
        </button>
      </form>
    </div>
  );
}
