// React views of the realtime layer: the connection's state, and subscriptions held for as long
// as a component shows a todo or a project.
import { useEffect, useSyncExternalStore } from 'react';
import { realtime, type ConnectionPhase } from './connection';
import { subscribeProject, subscribeTodo, unsubscribeTodo } from './subscriptions';

export interface RealtimeStatus {
  phase: ConnectionPhase;
  // Was connected and is not now: the page is restoring its connection.
  reconnecting: boolean;
}

let cached: RealtimeStatus = { phase: 'disconnected', reconnecting: false };

function snapshot(): RealtimeStatus {
  const conn = realtime();
  const phase = conn.phase;
  const reconnecting = conn.hasConnectedBefore && phase !== 'confirmed';
  if (cached.phase !== phase || cached.reconnecting !== reconnecting) cached = { phase, reconnecting };
  return cached;
}

export function useRealtimeStatus(): RealtimeStatus {
  return useSyncExternalStore((fn) => realtime().onPhase(fn), snapshot, snapshot);
}

export function useTodoSubscription(todoId: string | null | undefined): void {
  useEffect(() => {
    if (!todoId) return;
    subscribeTodo(todoId);
    return () => unsubscribeTodo(todoId);
  }, [todoId]);
}

export function useProjectSubscription(projectId: string | null | undefined): void {
  useEffect(() => (projectId ? subscribeProject(projectId) : undefined), [projectId]);
}
