// What the agent's CDP client sees of a tab: its target, its session and its loaders.
import { BLANK } from '../address';
import { hasScheme } from '../hosts';

export interface ResourceTab {
  id: string;
  url: string;
  title?: string;
}

export interface TargetInfo {
  targetId: string;
  type: string;
  title: string;
  url: string;
  attached: boolean;
  canAccessOpener: boolean;
  browserContextId?: string;
}

export function sessionIdOf(tabId: string): string {
  return `SCRAMJET${tabId.replace(/[^A-Za-z0-9]/g, '').toUpperCase()}`;
}

export function loaderIdOf(tabId: string, sequence: number): string {
  return `scramjet-loader-${tabId}-${sequence}`;
}

export function targetInfoOf(tabId: string, tab: ResourceTab | undefined): TargetInfo {
  const url = tab?.url || BLANK;
  return {
    targetId: tabId,
    type: 'page',
    title: tab?.title || url,
    url,
    attached: true,
    canAccessOpener: false,
    browserContextId: 'scramjet-ctx',
  };
}

export const BROWSER_TARGET: TargetInfo = { targetId: 'browser', type: 'browser', title: '', url: '', attached: true, canAccessOpener: false };

export function securityOrigin(url: string): string {
  try {
    return new URL(url).origin;
  } catch {
    return 'null';
  }
}

// An address as an agent types it: a bare host is a web site.
export function normalizeNavigateUrl(url: unknown): string {
  const text = typeof url === 'string' ? url.trim() : '';
  if (text === '' || text === BLANK) return BLANK;
  if (hasScheme(text)) return text;
  return `https://${text}`;
}
