// The window of recent messages the chat draws, and earlier ones brought in as the user scrolls
// up to them: first from those already loaded, then from the backend. While they arrive the
// message at the top of the view stays where the user saw it.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import type { Message } from '../../../lib/api/router';
import { createLogger } from '../../../lib/logger';
import type { ChatFollower } from '../logic/follow';
import { nextStart, olderStart, shownFrom, windowStart, type WindowLimits } from '../logic/window';
import { findAnchor, recordAnchor, type Anchor } from '../logic/anchor';
import { useOlderMessages } from './useOlderMessages';

const log = createLogger('chat');

interface MessageWindow {
  todoId: string;
  // Whether the todo has loaded.
  loaded: boolean;
  hasMore: boolean;
  messages: Message[];
  limits: WindowLimits;
  follow: { pinned: boolean; settled: boolean };
  follower: RefObject<ChatFollower | null>;
  listRef: RefObject<HTMLElement | null>;
  sentinelRef: RefObject<HTMLElement | null>;
}

export function useMessageWindow({ todoId, loaded, hasMore, messages, limits, follow, follower, listRef, sentinelRef }: MessageWindow) {
  // The window belongs to the todo it was computed for; none until the todo has loaded.
  const [win, setWin] = useState<{ todoId: string | null; start: number }>(() => ({ todoId: loaded ? todoId : null, start: loaded ? windowStart(messages, limits) : 0 }));
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(false);
  const anchor = useRef<Anchor | null>(null);
  const loadOlder = useOlderMessages(todoId);

  // A new todo: a new window, no failure; for the same todo the window moves on only when settled.
  let start = win.start;
  if (win.todoId !== todoId && loaded) {
    start = windowStart(messages, limits);
    setWin({ todoId, start });
    setFailed(false);
  }
  const settledRef = useRef(follow.settled);
  settledRef.current = follow.settled;
  useEffect(() => {
    setWin((w) => {
      if (w.todoId !== todoId) return w;
      const next = nextStart(messages, w.start, limits, settledRef.current);
      return next === w.start ? w : { todoId, start: next };
    });
  }, [messages, limits, todoId]);

  const shown = useMemo(() => messages.slice(shownFrom(start)), [messages, start]);
  const olderExist = start > 0 || hasMore;

  // After older messages arrived the anchor element stays where the user saw it.
  useLayoutEffect(() => {
    const a = anchor.current;
    const list = listRef.current;
    if (!a || !list) return;
    const el = findAnchor(list, a.id);
    anchor.current = null;
    if (!el) return;
    const offset = el.getBoundingClientRect().top - list.getBoundingClientRect().top;
    if (Math.abs(offset - a.offset) >= 1) list.scrollTop += offset - a.offset;
  }, [shown, listRef]);

  const older = useCallback(async () => {
    const list = listRef.current;
    if (!list || loading) return;
    follower.current?.unpin();
    anchor.current = recordAnchor(list);
    if (start > 0) {
      setWin({ todoId, start: olderStart(messages, start, limits) });
      return;
    }
    setLoading(true);
    try {
      await loadOlder(messages[0]?.id);
    } catch (e) {
      log.error('Failed to load older messages', e);
      setFailed(true);
    } finally {
      setLoading(false);
    }
  }, [listRef, loading, follower, start, todoId, messages, limits, loadOlder]);

  useEffect(() => {
    const el = sentinelRef.current;
    if (!el || follow.pinned || !olderExist || failed || typeof IntersectionObserver === 'undefined') return;
    const io = new IntersectionObserver((entries) => entries.some((e) => e.isIntersecting) && void older(), { root: listRef.current, rootMargin: '200px 0px 0px 0px' });
    io.observe(el);
    return () => io.disconnect();
  }, [sentinelRef, listRef, follow.pinned, olderExist, failed, older]);

  return { shown, olderExist, loading, failed, retry: () => setFailed(false) };
}
