// The composer's uploaded attachments above the field, each with its remove button (removing
// leaves the upload at the backend).
import { formatSize } from '../../../lib/fileSize';
import type { Attachment } from '../types';

export function AttachmentStrip({ attachments, uploading, onRemove }: { attachments: Attachment[]; uploading: boolean; onRemove: (id: string) => void }) {
  if (attachments.length === 0 && !uploading) return null;
  return (
    <ul className="composer-attachments" aria-label="Attachments">
      {attachments.map((a) => (
        <li key={a.id} className="composer-attachment">
          <span className="composer-attachment-kind" aria-hidden>
            {a.mimeType.startsWith('image/') ? 'IMG' : (a.originalName.split('.').pop() ?? 'FILE').slice(0, 4).toUpperCase()}
          </span>
          <span className="composer-attachment-name" title={a.originalName}>
            {a.originalName}
          </span>
          <span className="composer-attachment-size">{formatSize(a.fileSize)}</span>
          <button type="button" className="composer-attachment-remove" aria-label={`Remove ${a.originalName}`} onClick={() => onRemove(a.id)}>
            ×
          </button>
        </li>
      ))}
      {uploading && (
        <li className="composer-attachment composer-attachment-pending" role="status">
          Uploading…
        </li>
      )}
    </ul>
  );
}
