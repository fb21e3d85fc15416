// A newly launched sub-todo brings up the sub-todos' list when no view was chosen and nothing takes
// the panel's place. The launch the page found when the todo loaded is not new.
import { useEffect, useRef } from 'react';
import type { Todo } from '../../../lib/api/router';
import type { Replacement } from '../logic/replacement';
import { useCollectedPanelStore, type PanelView } from '../stores/collectedPanelStore';
import type { TodoRecord } from './useTodoRecord';

export function useNewLaunchShowsAgents(todoId: string, todo: TodoRecord | undefined, children: Todo[], chosen: PanelView | null, replacement: Replacement): void {
  const latestLaunch = children[0]?.id ?? todo?.latestLaunchedTodoId ?? null;
  const seenLaunch = useRef<string | null | undefined>(undefined);
  useEffect(() => {
    if (!todo) return;
    if (seenLaunch.current !== undefined && latestLaunch && latestLaunch !== seenLaunch.current && !chosen && !replacement) {
      useCollectedPanelStore.getState().setView(todoId, 'agents');
    }
    seenLaunch.current = latestLaunch;
  }, [latestLaunch, todo, chosen, replacement, todoId]);
}
