// What this frontend shows, as the capabilities see it: the overlay's todo, the chat windows,
// the project board, the agent dialog; and bringing the application window forward.
import { useWorkspaceStore, appNavigate } from '../../entities/workspace';
import { useViewStore } from '../../entities/projects';
import { useChatWindowStore } from '../../entities/windows';
import { invoke, currentWindowLabel } from '../../lib/desktop/ipc';
import { isDesktop } from '../../lib/desktop/setting';
import { postToSelf } from '../../lib/postMessage';

// Below this width the layout is the phone's: one chat at a time, no floating todo windows.
export const NARROW_BELOW = 768;
export const isNarrow = () => typeof window !== 'undefined' && window.innerWidth < NARROW_BELOW;

// The todo open over the project view, or null.
export function overlayTodoId(): string | null {
  const ws = useWorkspaceStore.getState();
  return ws.activeTodoId && ws.activePage === null ? ws.activeTodoId : null;
}

export function chatWindow(ref: string) {
  return useChatWindowStore.getState().chats.find((c) => c.ref === ref) ?? null;
}

// The project whose board is on screen: no page shown and a resolved project view.
export function boardProjectId(): string | null {
  if (useWorkspaceStore.getState().activePage !== null) return null;
  return useViewStore.getState().projectId ?? null;
}

export function activeViewId(): string | null {
  const ws = useWorkspaceStore.getState();
  return ws.activeViewId || useViewStore.getState().projectId || null;
}

const AGENT_DIALOG_KEY = 'agent';

export function agentDialogOpen(): boolean {
  return new URLSearchParams(window.location.search).get(AGENT_DIALOG_KEY) !== null;
}

export function setAgentDialog(open: boolean): void {
  if (agentDialogOpen() === open) return;
  const params = new URLSearchParams(window.location.search);
  if (open) params.set(AGENT_DIALOG_KEY, 'open');
  else params.delete(AGENT_DIALOG_KEY);
  const search = params.toString();
  appNavigate(`${window.location.pathname}${search ? `?${search}` : ''}`, { replace: !open });
}

// Brings the application's window to the user: the desktop window through the window plugin,
// a browser tab through focus and the browser extension.
export async function bringAppForward(): Promise<void> {
  if (isDesktop()) {
    const label = currentWindowLabel();
    for (const cmd of ['plugin:window|show', 'plugin:window|unminimize', 'plugin:window|set_focus'] as const) {
      await invoke(cmd, { label }).catch(() => undefined);
    }
    return;
  }
  window.focus();
  postToSelf({ type: 'QUELLMOTH_FOCUS_TAB' });
}
