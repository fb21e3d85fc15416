// The workspace paths a snippet may have read. A snippet's HTML is the agent's text, so a
// reference is checked here, before any call reaches the machine: it must be a plain relative
// path that stays inside the todo's workspace folder, whatever the machine's own file read would
// make of it.
export type PathCheck = { ok: true; path: string } | { ok: false; path: string; reason: string };

const refuse = (path: string, reason: string): PathCheck => ({ ok: false, path, reason });

// Characters that would hide what a path names, or end it early in a native call.
const HIDDEN = /[\u0000-\u001f\u007f\u200b-\u200f\u202a-\u202e\u2066-\u2069\ufeff]/;

// `raw` as the HTML wrote it (its query and fragment already dropped). The answer's `path` is
// the one to read, decoded and without "." segments; a refusal names the path as written.
export function checkWorkspacePath(raw: string): PathCheck {
  if (/%(2f|5c)/i.test(raw)) return refuse(raw, 'encoded path separator');
  let path: string;
  try {
    path = decodeURIComponent(raw);
  } catch {
    return refuse(raw, 'malformed percent-encoding');
  }
  if (/%[0-9a-f]{2}/i.test(path)) return refuse(raw, 'encoded twice');
  if (HIDDEN.test(path)) return refuse(raw, 'control or invisible character');
  if (!path.trim()) return refuse(raw, 'empty path');
  if (/^[\\/]/.test(path)) return refuse(raw, 'absolute path');
  if (/^[a-z]:/i.test(path)) return refuse(raw, /^[a-z]:[\\/]/i.test(path) || path.length === 2 ? 'absolute path' : 'drive or scheme prefix');
  if (path.startsWith('~')) return refuse(raw, 'home folder reference');
  const segments = path.split(/[\\/]/);
  if (segments.includes('..')) return refuse(raw, 'climbs out of the workspace');
  const kept = segments.filter((s) => s !== '' && s !== '.');
  if (!kept.length) return refuse(raw, 'names no file');
  if (kept[0]!.includes(':')) return refuse(raw, 'drive or scheme prefix');
  return { ok: true, path: kept.join('/') };
}
