// The agent dialog lives in the page address: the search value "agent" is "open" or the
// focused agent's id. Opening pushes an entry (Back closes it); focusing another agent and
// closing replace it.
import { useRouter, useRouterState } from '@tanstack/react-router';

export const GLOBAL_AGENT_ID = '__global__';
const KEY = 'agent';

function hrefWith(location: { pathname: string; searchStr: string; hash: string }, value: string | null): string {
  const params = new URLSearchParams(location.searchStr);
  if (value === null) params.delete(KEY);
  else params.set(KEY, value);
  const search = params.toString();
  return `${location.pathname}${search ? `?${search}` : ''}${location.hash ? `#${location.hash}` : ''}`;
}

export function useAgentDialogAddress() {
  const router = useRouter();
  const value = useRouterState({ select: (s) => new URLSearchParams(s.location.searchStr).get(KEY) });
  const go = (next: string | null, replace: boolean) => {
    const href = hrefWith(router.state.location, next);
    if (replace) router.history.replace(href);
    else router.history.push(href);
  };
  return {
    // null: closed.
    value,
    open: (agentId?: string) => go(agentId ?? 'open', value !== null),
    focus: (agentId: string) => go(agentId, true),
    close: () => go(null, true),
  };
}
