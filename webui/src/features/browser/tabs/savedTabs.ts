// A todo's tabs kept across page loads in local storage, so reopening the todo shows them again.
import { readStorage, removeStorage, writeStorage } from '../../../lib/storage';
import { BLANK } from '../address';

export interface SavedTab {
  url: string;
  title?: string;
}

export interface SavedTabs {
  tabs: SavedTab[];
  active: number;
}

export const savedTabsKey = (todoId: string) => `scramjet-url:${todoId}`;

// Parameters the web build's proxy leaves in the addresses it rewrites.
const PROXY_PARAMS = ['$rfp', '$rfs', '$module', '$tf', '$pf', '$iframe', '$mode', '$cred', '$dest', '$io', '$fs', '$csr', '$fakedataurl'];

function cleanUrl(url: string): string {
  try {
    const u = new URL(url);
    let changed = false;
    for (const p of PROXY_PARAMS) {
      if (u.searchParams.has(p)) {
        u.searchParams.delete(p);
        changed = true;
      }
    }
    return changed ? u.toString() : url;
  } catch {
    return url;
  }
}

export function readSavedTabs(todoId: string): SavedTabs | null {
  const raw = readStorage('local', savedTabsKey(todoId));
  if (!raw) return null;
  // The older form: one address.
  if (!raw.startsWith('{')) return { tabs: [{ url: cleanUrl(raw) }], active: 0 };
  try {
    const v = JSON.parse(raw) as { tabs?: unknown; active?: unknown };
    if (!Array.isArray(v.tabs) || v.tabs.length === 0) return null;
    const tabs: SavedTab[] = [];
    for (const t of v.tabs as { url?: unknown; title?: unknown }[]) {
      if (!t || typeof t.url !== 'string') continue;
      tabs.push(typeof t.title === 'string' ? { url: cleanUrl(t.url), title: t.title } : { url: cleanUrl(t.url) });
    }
    if (tabs.length === 0) return null;
    const active = typeof v.active === 'number' && Number.isInteger(v.active) && v.active >= 0 ? v.active : 0;
    return { tabs, active };
  } catch {
    return null;
  }
}

export function writeSavedTabs(todoId: string, tabs: readonly { url: string; title?: string }[], activeUrl: string | undefined): void {
  const kept = tabs.filter((t) => t.url && t.url !== BLANK);
  if (kept.length === 0) return;
  const index = kept.findIndex((t) => t.url === activeUrl);
  const value: SavedTabs = { tabs: kept.map((t) => ({ url: t.url, title: t.title })), active: index < 0 ? 0 : index };
  writeStorage('local', savedTabsKey(todoId), JSON.stringify(value));
}

export function removeSavedTabs(todoId: string): void {
  removeStorage('local', savedTabsKey(todoId));
}
