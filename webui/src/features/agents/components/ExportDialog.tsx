// An agent (or the global defaults) as indented JSON: shown as the file it would be, with a
// button that saves it under that name.
import { Dialog } from '../../../components/ui/dialog';

export function ExportDialog({ fileName, value, onClose }: { fileName: string; value: unknown; onClose: () => void }) {
  const text = JSON.stringify(value, null, 2);
  const download = () => {
    const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = fileName;
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  };
  return (
    <Dialog title={fileName} className="export-dialog" onClose={onClose}>
      <pre className="file-preview" aria-label={`Contents of ${fileName}`}>
        {text}
      </pre>
      <div className="dialog-buttons">
        <button type="button" className="primary" onClick={download}>
          Download
        </button>
      </div>
    </Dialog>
  );
}
