// The folders this browser holds for the page (dropped on a composer), each with a way to let
// it go.
import { removeBrowserFolder, useBrowserFolders } from '../../../entities/folders';
import { SettingRow } from '../../../components/SettingRows';

export function BrowserFolders() {
  const folders = useBrowserFolders((s) => s.folders);
  if (folders.length === 0) return <p className="field-note">No folders of this browser yet. Drop a folder on a message field to add it.</p>;
  return (
    <>
      {folders.map((f) => (
        <SettingRow key={f.id} title={f.name} description="A folder of this browser">
          <button type="button" onClick={() => removeBrowserFolder(f.id)} aria-label={`Remove folder ${f.name}`}>
            Remove
          </button>
        </SettingRow>
      ))}
    </>
  );
}
