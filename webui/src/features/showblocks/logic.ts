// Show blocks as data: their file and versions, the preview key that names a live preview, sizes as the user reads them, and the preview viewer's address rules.
import type { Block } from '../../lib/api/router';
import { isActiveDocumentType } from '../../lib/mime';

export interface ShowFile {
  id: string;
  originalName?: string;
  mimeType?: string;
  fileSize?: number;
}

export interface ShowBlock extends Block {
  title?: string;
  filename?: string;
  mime?: string;
  alias?: string;
  display?: string;
  cardRef?: string;
  url?: string;
  localUrl?: string;
  edgeId?: string;
  port?: number;
  versions?: string[];
  shareToken?: string | null;
  results?: { attachments?: ShowFile[] }[];
}

export const SHOW_TYPES = ['show'];
export const PREVIEW_TYPES = ['live_preview'];

export const fileOf = (b: ShowBlock): ShowFile | null => b.results?.[0]?.attachments?.[0] ?? null;
export const attachmentsOf = (b: ShowBlock): ShowFile[] => b.results?.[0]?.attachments ?? [];

export function versionsOf(b: ShowBlock): string[] {
  if (Array.isArray(b.versions) && b.versions.length) return b.versions.filter((v) => typeof v === 'string');
  const f = fileOf(b);
  return f ? [f.id] : [];
}

// The shown version: the user's choice when it is one of the versions, else the latest.
export function shownVersion(versions: string[], choice: string | null): string | null {
  return choice && versions.includes(choice) ? choice : (versions[versions.length - 1] ?? null);
}

const baseType = (mime: string | undefined) => (mime ?? '').split(';')[0]!.trim().toLowerCase();
export const isHtmlBlock = (b: ShowBlock): boolean => {
  const name = b.filename ?? fileOf(b)?.originalName ?? '';
  return baseType(b.mime ?? fileOf(b)?.mimeType) === 'text/html' || /\.html?$/i.test(name);
};
const IMAGE_EXT = /\.(png|jpe?g|gif|webp|bmp|avif|svg)$/i;
const nameOf = (b: ShowBlock) => b.filename ?? fileOf(b)?.originalName ?? '';
export const isSvg = (mime: string | undefined, name: string): boolean => baseType(mime) === 'image/svg+xml' || /\.svg$/i.test(name);
// SVG counts as an image: it is only ever drawn as one, where none of its scripts run.
export const isImageBlock = (b: ShowBlock): boolean => baseType(b.mime ?? fileOf(b)?.mimeType).startsWith('image/') || IMAGE_EXT.test(nameOf(b));

// Files a browser would run as a page when opened by themselves: they open only in the
// sandboxed preview, never top level.
const ACTIVE_EXT = /\.(html?|xhtml|svgz?|xml|xsl)$/i;
export const isActiveBlock = (b: ShowBlock): boolean => isActiveDocumentType(baseType(b.mime ?? fileOf(b)?.mimeType)) || ACTIVE_EXT.test(nameOf(b));

export type PreviewKind = 'image' | 'html' | 'text' | 'none';

// How the file preview shows a file of this type and name.
export function previewKind(mime: string | undefined, name: string): PreviewKind {
  const type = baseType(mime);
  if (type.startsWith('image/') || IMAGE_EXT.test(name)) return 'image';
  if (type === 'text/html' || type === 'application/xhtml+xml' || /\.(html?|xhtml)$/i.test(name)) return 'html';
  if (type.startsWith('text/') || /^application\/(json|xml)$/.test(type) || /\.(txt|md|csv|json|log|ya?ml|xml)$/i.test(name)) return 'text';
  return 'none';
}

// The type an image is drawn with: its own where it says image, else the name's.
export function imageType(mime: string | undefined, name: string): string {
  if (isSvg(mime, name)) return 'image/svg+xml';
  const type = baseType(mime);
  if (type.startsWith('image/')) return type;
  const ext = /\.([a-z]+)$/i.exec(name)?.[1]?.toLowerCase();
  return ext === 'jpg' ? 'image/jpeg' : `image/${ext ?? 'png'}`;
}
export const isTextBlock = (b: ShowBlock): boolean => {
  const mime = baseType(b.mime ?? fileOf(b)?.mimeType);
  return mime.startsWith('text/') || mime === 'application/json' || /\.(txt|md|csv|json|log|ya?ml)$/i.test(b.filename ?? fileOf(b)?.originalName ?? '');
};

// Only web addresses open or load, anywhere: a javascript: or data: address never reaches a
// frame or a window.
export function webUrl(text: string | null | undefined): string | null {
  if (!text) return null;
  try {
    const u = new URL(text);
    return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : null;
  } catch {
    return null;
  }
}

const BARE_HOST = /^(localhost|\d{1,3}(\.\d{1,3}){3}|[a-z0-9-]+(\.[a-z0-9-]+)+)(:\d{1,5})?([/?#]|$)/i;

// Where the viewer's address field goes for `typed`, or null to stay.
export function navigateTarget(typed: string, current: string | null): string | null {
  const t = typed.trim();
  if (!t) return null;
  let next: string | null;
  if (/^https?:\/\//i.test(t)) next = webUrl(t);
  else if (BARE_HOST.test(t)) next = webUrl(`http://${t}`);
  else if (/^[a-z][a-z0-9+.-]*:/i.test(t)) next = null;
  else {
    try {
      next = current ? webUrl(new URL(t, current).href) : null;
    } catch {
      next = null;
    }
  }
  return next && next !== current ? next : null;
}

export const displayAddress = (url: string): string => url.replace(/^https?:\/\//, '').replace(/\/$/, '');

// The tunnel's base followed by the local page's path (not a bare "/"), query and fragment.
export function tunnelUrl(base: string, localUrl: string | undefined): string {
  const root = base.replace(/\/$/, '');
  if (!localUrl) return root;
  try {
    const u = new URL(localUrl);
    return root + (u.pathname === '/' ? '' : u.pathname) + u.search + u.hash;
  } catch {
    return root;
  }
}
