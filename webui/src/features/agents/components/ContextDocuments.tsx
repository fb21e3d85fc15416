// The agent's reference documents: files uploaded for this agent, which it reads as background
// for every todo it works on. Each file is uploaded first; the list is saved with the agent.
import { useRef, useState } from 'react';
import type { AgentSettings } from '../../../lib/api/router';
import { registerAttachment } from '../../../lib/api/rest';
import { showError } from '../../../components/ui/toast';
import { formatSize } from '../../../lib/fileSize';
import { errorText } from '../../../lib/errors';

type Doc = NonNullable<AgentSettings['contextDocuments']>[number];

export const DOCUMENT_LIMIT = 10;
export const DOCUMENT_MAX_BYTES = 10 * 1024 * 1024;
const ACCEPT = '.pdf,.txt,.md,.csv,.json,.html,.xml,.yaml,.yml,.doc,.docx,.xlsx,.pptx';

// A document's size in its row: as formatSize gives it, but in whole KB below one MB.
export function documentSize(bytes: number | undefined): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes < 0) return '';
  if (bytes >= 1024 && bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return formatSize(bytes);
}

// Which picked files may be uploaded, and why the others may not.
export function admitDocuments(have: number, files: readonly { name: string; size: number }[]): { ok: number[]; refusals: [string, string][] } {
  const ok: number[] = [];
  const refusals: [string, string][] = [];
  files.forEach((f, i) => {
    if (f.size > DOCUMENT_MAX_BYTES) refusals.push(['File too large', `${f.name} is over 10 MB.`]);
    else if (have + ok.length >= DOCUMENT_LIMIT) refusals.push(['Too many documents', `An agent keeps at most ${DOCUMENT_LIMIT} reference documents.`]);
    else ok.push(i);
  });
  return { ok, refusals };
}

export function ContextDocuments({ agent, save }: { agent: AgentSettings; save: (docs: Doc[]) => void }) {
  const docs = agent.contextDocuments ?? [];
  const picker = useRef<HTMLInputElement>(null);
  const [uploading, setUploading] = useState(false);

  const add = async (files: File[]) => {
    const { ok, refusals } = admitDocuments(docs.length, files);
    for (const [title, text] of refusals) showError(title, text);
    if (!ok.length) return;
    setUploading(true);
    const added: Doc[] = [];
    try {
      for (const i of ok) {
        const file = files[i]!;
        try {
          const answer = (await registerAttachment(file, { originalName: file.name, mimeType: file.type, agentSettingsId: agent.id })) as { attachmentId?: unknown; uri?: unknown; fileSize?: unknown };
          if (typeof answer?.attachmentId !== 'string') throw new Error('The upload gave no attachment');
          added.push({ id: answer.attachmentId, uri: typeof answer.uri === 'string' ? answer.uri : undefined, originalName: file.name, mimeType: file.type || 'application/octet-stream', fileSize: typeof answer.fileSize === 'number' ? answer.fileSize : file.size });
        } catch (e) {
          showError('Upload failed', `${file.name}: ${errorText(e)}`);
        }
      }
    } finally {
      setUploading(false);
    }
    if (added.length) save([...docs, ...added]);
  };

  return (
    <div className="context-documents">
      {docs.length ? (
        <ul aria-label="Reference documents">
          {docs.map((d) => (
            <li key={d.id}>
              <span className="document-name">{d.originalName || d.id}</span>
              <span className="field-note">{documentSize(d.fileSize)}</span>
              <button type="button" className="icon-button" aria-label={`Remove ${d.originalName || d.id}`} onClick={() => save(docs.filter((x) => x.id !== d.id))}>
                ×
              </button>
            </li>
          ))}
        </ul>
      ) : (
        <p className="field-note">No reference documents: add briefs, style guides or specs this agent should always know.</p>
      )}
      <input
        ref={picker}
        type="file"
        multiple
        hidden
        accept={ACCEPT}
        aria-label="Reference document files"
        onChange={(e) => {
          const files = [...(e.target.files ?? [])];
          e.target.value = '';
          void add(files);
        }}
      />
      <button type="button" disabled={uploading || docs.length >= DOCUMENT_LIMIT} onClick={() => picker.current?.click()}>
        {uploading ? 'Uploading…' : 'Add documents'}
      </button>
      <p className="field-note">
        Up to {DOCUMENT_LIMIT} files of at most 10 MB each.
      </p>
    </div>
  );
}
