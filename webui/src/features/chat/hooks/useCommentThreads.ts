// The comment threads of the shown messages, the one open, and whether threads stand beside the
// messages (a wide list with a thread to show) rather than under them.
import { useCallback, useMemo, useState } from 'react';
import type { ChatComment, Message } from '../../../lib/api/router';
import { threadsByMessage } from '../logic/comments';

const SIDE_THREADS_PX = 1_280;

export function useCommentThreads(comments: ChatComment[] | undefined, shown: Message[], width: number) {
  const [activeThread, setActiveThread] = useState<string | null>(null);
  const threads = useMemo(() => threadsByMessage(comments), [comments]);
  const sideThreads = width >= SIDE_THREADS_PX && (activeThread !== null || shown.some((m) => threads.has(m.id)));
  const toggleThread = useCallback((id: string) => setActiveThread((a) => (a === id ? null : id)), []);
  return { threads, activeThread, setActiveThread, toggleThread, sideThreads };
}
