// A show block's tool bar: versions, the public link, download, refresh and rename.
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from '../../../components/ui/dropdown-menu';
import { FormDialog } from '../../../components/ui/form-dialog';
import { showError, showSuccess } from '../../../components/ui/toast';
import { openLink } from '../../../entities/workspace';
import { saveBlob } from '../../../lib/save';
import { attachmentQuery, publicLink } from '../api/attachment';
import { renameBlock, shareBlock, unshareBlock } from '../api/showApi';
import type { ShowBlock } from '../logic';
import { copyText } from '../../../lib/desktop/clipboard';
import { errorText } from '../../../lib/errors';

export interface ToolbarProps {
  block: ShowBlock;
  todoId: string;
  versions: string[];
  shown: string | null;
  onChoose(version: string | null): void;
  onCapture?: () => void;
  // A snippet's or card's own HTML in the file preview.
  onViewSource?: () => void;
  onOpenPreview?: () => void;
  onRefresh(): void;
}

async function copy(link: string, confirmation = 'Public link copied') {
  try {
    await copyText(link);
    showSuccess(confirmation, link);
  } catch {
    showError('Could not copy the link');
  }
}

export function Toolbar({ block, todoId, versions, shown, onChoose, onCapture, onViewSource, onOpenPreview, onRefresh }: ToolbarProps) {
  const qc = useQueryClient();
  const [busy, setBusy] = useState(false);
  const [token, setToken] = useState<string | null>(block.shareToken ?? null);
  const [renaming, setRenaming] = useState(false);
  const latest = versions[versions.length - 1] ?? null;
  const n = (id: string) => versions.indexOf(id) + 1;
  const run = async (what: string, fn: () => Promise<void>) => {
    setBusy(true);
    try {
      await fn();
    } catch {
      showError(what, 'Please try again');
    } finally {
      setBusy(false);
    }
  };
  const share = () =>
    run('Share failed', async () => {
      const url = await shareBlock(todoId, block);
      setToken(url.split('/').pop() ?? null);
      await copy(url);
    });
  const unshare = () =>
    run('Unshare failed', async () => {
      await unshareBlock(todoId, block);
      setToken(null);
      showSuccess('Private again', 'The public link no longer works');
    });
  const download = async () => {
    if (!shown) return;
    try {
      const a = await qc.fetchQuery(attachmentQuery(shown));
      saveBlob(new Blob([a.data as BlobPart], { type: 'application/octet-stream' }), block.filename || a.originalName || 'file');
    } catch (e) {
      showError('Download failed', errorText(e));
    }
  };
  return (
    <div className="show-toolbar">
      {versions.length > 1 ? (
        <DropdownMenu>
          <DropdownMenuTrigger className="show-tool" aria-label="Version">
            v{shown ? n(shown) : versions.length}
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            {[...versions].reverse().map((v) => (
              <DropdownMenuItem key={v} onSelect={() => onChoose(v === latest ? null : v)}>
                v{n(v)}
                {v === latest ? ' · latest' : ''}
              </DropdownMenuItem>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
      ) : null}
      {token ? (
        <DropdownMenu>
          <DropdownMenuTrigger className="show-tool show-public" title="Public: anyone with the link can view it" disabled={busy}>
            {busy ? <span className="spinner" aria-hidden /> : null}Public
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <DropdownMenuItem onSelect={() => void copy(publicLink(token))}>Copy link (latest)</DropdownMenuItem>
            {shown && shown !== latest ? (
              <DropdownMenuItem onSelect={() => void copy(`${publicLink(token)}/${shown}`, `Link to v${n(shown)} copied`)}>Copy link to v{n(shown)}</DropdownMenuItem>
            ) : null}
            <DropdownMenuItem onSelect={() => openLink(publicLink(token))}>Open link</DropdownMenuItem>
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={() => void unshare()}>Revoke link (make private)</DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      ) : (
        <button type="button" className="show-tool" title="Create a public link (copied to clipboard)" disabled={busy} onClick={() => void share()}>
          {busy ? <span className="spinner" aria-hidden /> : null}Share
        </button>
      )}
      <DropdownMenu>
        <DropdownMenuTrigger className="show-tool" title="More options" aria-label="More options" disabled={busy}>
          ⋯
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          <DropdownMenuItem onSelect={() => void download()}>Download</DropdownMenuItem>
          {onOpenPreview ? <DropdownMenuItem onSelect={onOpenPreview}>Open preview</DropdownMenuItem> : null}
          {onCapture ? <DropdownMenuItem onSelect={onCapture}>Copy screenshot</DropdownMenuItem> : null}
          {onViewSource ? <DropdownMenuItem onSelect={onViewSource}>View source</DropdownMenuItem> : null}
          <DropdownMenuItem onSelect={onRefresh}>Refresh</DropdownMenuItem>
          <DropdownMenuItem onSelect={() => setRenaming(true)}>Rename…</DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      {renaming ? (
        <RenameDialog
          initial={block.title || block.filename || ''}
          onClose={() => setRenaming(false)}
          onSave={(title) =>
            run('Rename failed', async () => {
              await renameBlock(todoId, block, title);
              block.title = title;
              setRenaming(false);
              onRefresh();
            })
          }
        />
      ) : null}
    </div>
  );
}

function RenameDialog({ initial, onClose, onSave }: { initial: string; onClose(): void; onSave(title: string): void }) {
  const [title, setTitle] = useState(initial);
  const save = () => {
    const t = title.trim();
    if (t && t !== initial) onSave(t);
  };
  return (
    <FormDialog title="Rename" onSubmit={save} onCancel={onClose}>
      <input aria-label="Title" value={title} autoFocus onFocus={(e) => e.currentTarget.select()} onChange={(e) => setTitle(e.target.value)} />
    </FormDialog>
  );
}
