// Which todos this page shows, told to the user's other frontends (when the user allows it),
// and which todos the other frontends show.
import { getTabId } from '../api/tabId';
import { realtime } from './connection';
import { services } from './services';
import { DESKTOP_PLATFORM_TAG } from '../api/clientContext';
import { isDesktop, isMobileShell } from '../desktop/setting';

export interface PresenceReport {
  platform: string;
  todoIds: string[];
  focusedTodoId?: string;
  hello?: boolean;
  bye?: boolean;
}

export interface OtherFrontend {
  frontendId: string;
  platform?: string;
  todoIds: string[];
  focusedTodoId?: string | null;
}

let lastSent: string | null = null;
const others = new Map<string, OtherFrontend>();
const listeners = new Set<() => void>();

function platform(): string {
  return isDesktop() ? DESKTOP_PLATFORM_TAG : isMobileShell() ? 'mobile' : 'web';
}

// On unless the user switched it off: the settings show it on by default.
function enabled(): boolean {
  return services().userSetting('showOpenElsewhere') !== false;
}

// Sends the page's report when it differs from the last one (or always, as a hello).
export function reportPresence(hello = false): void {
  if (!enabled()) return;
  const shown = services().shownTodos();
  const report: PresenceReport = { platform: platform(), todoIds: shown.todoIds };
  if (shown.focusedTodoId) report.focusedTodoId = shown.focusedTodoId;
  const text = JSON.stringify(report);
  if (!hello && text === lastSent) return;
  if (hello) report.hello = true;
  lastSent = text;
  realtime().send({ type: 'frontend:presence_report', payload: { ...report } });
}

export function presenceSettingChanged(on: boolean): void {
  if (on) reportPresence(true);
  else {
    lastSent = null;
    realtime().send({ type: 'frontend:presence_report', payload: { platform: platform(), todoIds: [], bye: true } });
  }
}

export function handlePresence(p: { presence?: OtherFrontend; gone?: string; hello?: boolean }): void {
  const own = getTabId();
  if (p.gone && p.gone !== own) others.delete(p.gone);
  if (p.presence && p.presence.frontendId !== own) others.set(p.presence.frontendId, p.presence);
  if (p.hello && p.presence && p.presence.frontendId !== own) reportPresence(true);
  for (const fn of listeners) fn();
}

export function resetPresence(): void {
  others.clear();
  lastSent = null;
  for (const fn of listeners) fn();
}

export function otherFrontends(): OtherFrontend[] {
  return [...others.values()];
}

export function onPresenceChange(fn: () => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}
