// The todos the shown chat windows hold, in window order: what the window title counts beside
// the active todo. Docked windows are out of view; special windows hold no todo.
import { useShallow } from 'zustand/react/shallow';
import { parseSurfaceRef } from '../../lib/surfaceRef';
import { useChatWindowStore, type ChatWindowState } from '../../entities/windows';

export function openChatTodoIds(s: Pick<ChatWindowState, 'chats'>): string[] {
  const ids: string[] = [];
  for (const c of s.chats) {
    if (c.docked) continue;
    const ref = parseSurfaceRef(c.ref);
    if (ref?.kind === 'todo' && !ids.includes(ref.todoId)) ids.push(ref.todoId);
  }
  return ids;
}

export function useOpenChatTodoIds(): string[] {
  return useChatWindowStore(useShallow(openChatTodoIds));
}
