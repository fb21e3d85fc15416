// What the page does with each message of a snippet frame.
import { bytesToBase64 } from '../../lib/base64';
import type { FrameMessage } from './channel';
import { isAllowedPath, stripQuery } from './prepare';
import { checkWorkspacePath, type PathCheck } from './workspacePath';
import { lastPathPart, mimeOfPath, safeFileName } from '../../lib/mime';
import type { Hold } from './actions';
import { errorText } from '../../lib/errors';

export interface CardAttachment {
  id: string;
  name: string;
  mime: string;
  size: number;
}

export interface CardContext {
  name: string;
  host: { kind: string; [key: string]: unknown };
  block: { title?: string | null; alias?: string | null };
  attachments: CardAttachment[];
}

export interface RouterContext {
  title: string;
  allowedPaths: ReadonlySet<string>;
  card: CardContext | null;
  runCall(action: unknown, args: unknown, hold: Hold): Promise<unknown>;
  readFile(path: string, onProgress: (fraction: number) => void): Promise<Uint8Array<ArrayBuffer>>;
  readAttachment(id: string): Promise<{ data: Uint8Array<ArrayBuffer>; mimeType: string }>;
  save(blob: Blob, name: string): void;
  copyImage(png: Blob): Promise<boolean>;
  toast(kind: 'error' | 'success', title: string, text: string): void;
  onSize(h: number, rightGap: number): void;
  onWheel(): void;
  // Whether the user is acting in the page right now (a click or key press moments ago).
  userActing(): boolean;
  // A listed file the page would not read: one notice per snippet lists them all.
  refused(text: string): void;
}

type Reply = (message: unknown, transfer?: Transferable[]) => void;

const refusal = (check: PathCheck & { ok: false }) => `${check.path}: refused (${check.reason})`;

export const downloadName = (given: unknown, path: string): string =>
  safeFileName((typeof given === 'string' && given) || lastPathPart(path) || 'download', 80, 'download');

export const snippetName = (title: string): string => safeFileName(title || 'snippet', 40, 'snippet');

async function dataUrlToBlob(url: string): Promise<Blob> {
  return (await fetch(url)).blob();
}

export function handleFrameMessage(m: FrameMessage, reply: Reply, c: RouterContext): void {
  switch (m.__type) {
    case 'card-ready':
      if (c.card) reply({ __type: 'card-init', protocol: 2, card: { name: c.card.name }, host: c.card.host, block: c.card.block, attachments: c.card.attachments });
      return;
    case 'card-fetch': {
      const attachment = c.card?.attachments.find((a) => a.id === m.attachmentId);
      if (typeof m.id !== 'string' || !attachment) {
        reply({ __type: 'card-file', id: m.id, dataUri: null, error: 'attachment not available to this card' });
        return;
      }
      c.readAttachment(attachment.id).then(
        (a) => reply({ __type: 'card-file', id: m.id, dataUri: `data:${attachment.mime || a.mimeType || 'application/octet-stream'};base64,${bytesToBase64(a.data)}`, error: null }),
        (e) => reply({ __type: 'card-file', id: m.id, dataUri: null, error: errorText(e) }),
      );
      return;
    }
    case 'todo-call': {
      const id = m.id;
      if (typeof id !== 'string') return;
      const hold: Hold = (ms) => reply({ __type: 'todo-wait', id, ms });
      c.runCall(m.action, m.args, hold).then(
        (result) => reply({ __type: 'todo-reply', id, result, error: null }),
        (e) => reply({ __type: 'todo-reply', id, result: null, error: errorText(e) }),
      );
      return;
    }
    case 'snippet-fetch': {
      if (typeof m.id !== 'string' || !isAllowedPath(c.allowedPaths, m.path)) {
        reply({ __type: 'snippet-file', id: m.id, buf: null, mime: null });
        return;
      }
      const id = m.id;
      const check = checkWorkspacePath(stripQuery(m.path));
      if (!check.ok) {
        c.refused(refusal(check));
        reply({ __type: 'snippet-file', id, buf: null, mime: null, error: refusal(check) });
        return;
      }
      const path = check.path;
      reply({ __type: 'snippet-ack', id });
      let pct = -1;
      c.readFile(path, (f) => {
        const now = Math.floor(f * 100);
        if (now !== pct) reply({ __type: 'snippet-progress', id, pct: (pct = now) });
      }).then(
        (bytes) => reply({ __type: 'snippet-file', id, buf: bytes.buffer, mime: mimeOfPath(path) }, [bytes.buffer]),
        (e) => {
          c.toast('error', 'Could not load file', `${path}: ${errorText(e)}`);
          reply({ __type: 'snippet-file', id, buf: null, mime: null });
        },
      );
      return;
    }
    case 'snippet-download': {
      if (typeof m.path !== 'string') return;
      const listed = stripQuery(m.path);
      const name = downloadName(m.filename, listed);
      if (!isAllowedPath(c.allowedPaths, listed)) {
        c.toast('error', 'Download failed', 'File is not listed in the snippet');
        return;
      }
      const check = checkWorkspacePath(listed);
      if (!check.ok) {
        c.toast('error', 'Download failed', refusal(check));
        return;
      }
      // A snippet may save a file only while the user is acting in it, never on its own.
      if (!c.userActing()) {
        c.toast('error', 'Download failed', `${name}: downloads start only from a click in the snippet`);
        return;
      }
      const path = check.path;
      // Saved as opaque bytes: a workspace HTML or SVG file must never open as a page of ours.
      c.readFile(path, () => {}).then(
        (bytes) => c.save(new Blob([bytes], { type: 'application/octet-stream' }), name),
        (e) => c.toast('error', 'Download failed', `${path}: ${errorText(e)}`),
      );
      return;
    }
    case 'snippet-wheel':
      c.onWheel();
      return;
    case 'snippet-size': {
      const h = typeof m.h === 'number' && Number.isFinite(m.h) ? m.h : null;
      const gap = typeof m.rightGap === 'number' && Number.isFinite(m.rightGap) ? m.rightGap : null;
      if (h !== null && gap !== null) c.onSize(h, gap);
      return;
    }
    case 'snippet-screenshot': {
      const url = typeof m.url === 'string' && m.url.startsWith('data:image/png;base64,') ? m.url : null;
      if (m.error || !url) {
        c.toast('error', 'Screenshot failed', typeof m.error === 'string' && m.error ? m.error : 'Could not capture the snippet');
        return;
      }
      void dataUrlToBlob(url).then(async (png) => {
        if (await c.copyImage(png).catch(() => false)) c.toast('success', 'Screenshot copied', 'The snippet image is on your clipboard');
        else c.save(png, `${snippetName(c.title)}.png`);
      });
      return;
    }
  }
}
