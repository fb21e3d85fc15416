// Mounted inside the sign-in gate, so for any signed-in user: the data provider and the view
// provider, which reads its project from the workspace the address names.
import { useEffect } from 'react';
import { useRouterState } from '@tanstack/react-router';
import { useShallow } from 'zustand/react/shallow';
import { realtime } from '../../lib/realtime';
import { authClient } from '../../entities/auth';
import { ViewProvider } from '../../entities/projects';
import { useWorkspaceStore } from '../../entities/workspace';
import { startCapabilities } from '../../features/capabilities';
import { DataProvider } from './DataProvider';

const TODO_PATH = /^\/t\/[^/]+\/?$/;

export function SessionProviders() {
  const userId = authClient().useSession().data?.user?.id;
  const pathname = useRouterState({ select: (s) => s.location.pathname });
  const ws = useWorkspaceStore(useShallow((s) => ({ viewId: s.activeViewId, todoId: s.activeTodoId })));
  const onTodoPath = TODO_PATH.test(pathname);
  // Agents get an answer on every screen of a signed-in user, also where nothing of theirs shows.
  useEffect(() => (userId ? startCapabilities() : undefined), [userId]);
  if (!userId) return null;
  return (
    <>
      <DataProvider userId={userId} realtime={realtime()} />
      <ViewProvider address={{ viewId: ws.viewId || null, todoId: ws.todoId, onTodoPath }} />
    </>
  );
}
