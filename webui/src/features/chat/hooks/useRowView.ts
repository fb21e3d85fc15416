// What every row of the conversation reads besides its own messages: the todo's identity, the
// viewer and their comment rights, the threads. Kept the same object while its values are, so
// that rows need not draw again.
import { useMemo } from 'react';
import type { CommentRights } from '../logic/comments';
import type { ChatTodo } from '../logic/messages';
import type { RowView } from '../components/ChatRow';

// The view's own values, and what its identity and the viewer's rights are read from.
type RowViewSources = Omit<RowView, 'projectId' | 'agentSettingsId' | 'rights' | 'viewer'> & {
  todo: ChatTodo | undefined;
  shared: boolean;
  viewer: (NonNullable<RowView['viewer']> & { isAnonymous?: boolean | null }) | null;
};

export function useRowView(s: RowViewSources): RowView {
  const { todoId, todo, readOnly, shared, viewer, members, threads, commentsLoading, activeThread, sideThreads, toggleThread, setThread, onUseAsPrompt } = s;
  const signedIn = !!viewer && !viewer.isAnonymous;
  const canModerate = !!viewer && (todo?.creatorId === viewer.id || todo?.ownerId === viewer.id);
  const commentsEnabled = todo?.commentsEnabled !== false;
  const viewerId = viewer?.id ?? null;
  const rights: CommentRights = useMemo(
    () => ({ shared, canComment: shared && signedIn, canModerate, commentsEnabled, signedIn, viewerId }),
    [shared, signedIn, canModerate, commentsEnabled, viewerId],
  );
  const projectId = todo?.projectId ?? null;
  const agentSettingsId = (todo?.agentSettingsId as string | null | undefined) ?? null;
  return useMemo(
    () => ({ todoId, projectId, agentSettingsId, readOnly, members, viewer, rights, threads, commentsLoading, activeThread, sideThreads, toggleThread, setThread, onUseAsPrompt }),
    [todoId, projectId, agentSettingsId, readOnly, members, viewer, rights, threads, commentsLoading, activeThread, sideThreads, toggleThread, setThread, onUseAsPrompt],
  );
}
