// The scrolling conversation of one todo. What it draws is decided by pure rules (logic/): the
// window of recent turns, the groups of tool-only messages, turns and their fork points, where
// compaction dividers and hand-over markers stand. The follower keeps the view at the bottom
// while the agent writes, unless the user scrolled away.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import '../chat.css';
import { useQuery } from '@tanstack/react-query';
import type { ChatComment } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { createLogger } from '../../../lib/logger';
import { useAppUser, useUserSettings } from '../../../entities/auth';
import { projectMembersQuery } from '../../../entities/projects';
import { todoQuery } from '../../../entities/todos';
import { useWorkspaceStore } from '../../../entities/workspace';
import { focusBlock, useSurfaceStore } from '../../capabilities';
import { useShortcut } from '../../settings';
import { placeDividers, type CompactionSummary } from '../logic/dividers';
import { forkPosition, forkPositions } from '../logic/fork';
import { groupItems, handOvers, itemMessages, turnsOf } from '../logic/items';
import { isAgent, lastAgentId, topLevelMessages, type ChatTodo, type ReasoningRule } from '../logic/messages';
import { COMPACT_WINDOW, NORMAL_WINDOW, nextStart, olderStart, shownFrom, windowStart } from '../logic/window';
import { threadsByMessage, type CommentRights } from '../logic/comments';
import { useFollower } from '../hooks/useFollower';
import { useOrderedMessages } from '../hooks/useOrderedMessages';
import { useOlderMessages } from '../hooks/useOlderMessages';
import { blockElementId, blockElements, useBlockFocus } from '../hooks/useBlockFocus';
import { CompactionDivider } from './CompactionDivider';
import { ChatRow, type RowView } from './ChatRow';
import { scheduledStartOf, type ScheduledStart } from '../logic/scheduledStart';

const log = createLogger('chat');
const NONE: CompactionSummary[] = [];
const SIDE_THREADS_PX = 1_280;

export interface ChatColumnProps {
  todoId: string;
  compact?: boolean;
  readOnly?: boolean;
  stickyBottom?: ReactNode;
  composerFollows?: boolean;
  onUseAsPrompt?(text: string): void;
}

interface Anchor {
  id: string;
  offset: number;
}

function recordAnchor(list: HTMLElement): Anchor | null {
  const top = list.getBoundingClientRect().top;
  for (const el of list.querySelectorAll<HTMLElement>('[data-comment-anchors]')) {
    const r = el.getBoundingClientRect();
    if (r.bottom > top) return { id: (el.dataset.commentAnchors ?? '').split(' ')[0] ?? '', offset: r.top - top };
  }
  return null;
}

function findAnchor(list: HTMLElement, id: string): HTMLElement | null {
  for (const el of list.querySelectorAll<HTMLElement>('[data-comment-anchors]')) if ((el.dataset.commentAnchors ?? '').split(' ').includes(id)) return el;
  return null;
}

const commentLink = () => new URLSearchParams(window.location.search).get('comment');

export function ChatColumn({ todoId, compact = false, readOnly = false, stickyBottom, composerFollows = false, onUseAsPrompt }: ChatColumnProps) {
  const todoResult = useQuery(todoQuery(todoId));
  const todo = todoResult.data as ChatTodo | undefined;
  const summaries = useQuery({ ...trpc.context.getSummaries.queryOptions({ todoId }), enabled: !readOnly });
  const shared = !!todo?.isPublic;
  const comments = useQuery({ ...trpc.comment.list.queryOptions({ todoId }), enabled: shared });
  const parent = useQuery({ ...todoQuery(todo?.parentTodoId ?? ''), enabled: !!todo?.parentTodoId });
  // Teammates' names and pictures; a read-only reader is no member and asks nothing of the project.
  const members = useQuery({ ...projectMembersQuery(todo?.projectId ?? ''), enabled: !readOnly && !!todo?.projectId });
  const viewer = useAppUser();
  const settings = useUserSettings();
  const limits = compact ? COMPACT_WINDOW : NORMAL_WINDOW;

  const listRef = useRef<HTMLDivElement | null>(null);
  const contentRef = useRef<HTMLDivElement | null>(null);
  const sentinelRef = useRef<HTMLDivElement | null>(null);
  const { state: follow, follower } = useFollower(listRef, contentRef, todoId);

  const { ordered, orderedIds } = useOrderedMessages(todo);
  const messages = useMemo(() => topLevelMessages(ordered), [ordered]);
  // The window belongs to the todo it was computed for; none until the todo has loaded.
  const [win, setWin] = useState<{ todoId: string | null; start: number }>(() => ({ todoId: todo ? todoId : null, start: todo ? windowStart(messages, limits) : 0 }));
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(false);
  const anchor = useRef<Anchor | null>(null);
  const [activeThread, setActiveThread] = useState<string | null>(null);
  const [width, setWidth] = useState(0);
  const loadOlder = useOlderMessages(todoId);

  // A new todo: a new window, no failure; for the same todo the window moves on only when settled.
  let start = win.start;
  if (win.todoId !== todoId && todo) {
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
  const olderExist = start > 0 || !!todo?.hasMoreMessages;

  // Kept the same object while its values are, so that rows it reaches need not draw again.
  const thinking = (settings?.showThinkingTraces as string | undefined) ?? 'last';
  const lastAgent = lastAgentId(messages);
  const rule: ReasoningRule = useMemo(() => ({ setting: thinking, lastAgentId: lastAgent }), [thinking, lastAgent]);
  const placement = useMemo(() => placeDividers(shown, (summaries.data ?? []) as CompactionSummary[]), [shown, summaries.data]);
  const breaks = useMemo(() => {
    const s = new Set(placement.before.keys());
    // A divider after a message ends the run there too: the next message starts afresh.
    for (const id of placement.after.keys()) {
      const i = shown.findIndex((m) => m.id === id);
      if (i >= 0 && i + 1 < shown.length) s.add(shown[i + 1]!.id);
    }
    return s;
  }, [placement, shown]);
  const items = useMemo(() => groupItems(shown, rule, settings?.groupToolDisplay === true, breaks), [shown, rule, settings?.groupToolDisplay, breaks]);
  const turns = useMemo(() => turnsOf(items), [items]);
  const turnByLastItem = useMemo(() => new Map(turns.map((t) => [t.lastItemKey, t])), [turns]);
  const takeOvers = useMemo(() => handOvers(messages), [messages]);
  const threads = useMemo(() => threadsByMessage(comments.data as ChatComment[] | undefined), [comments.data]);
  // Positions count every message of the todo, streamed ones too (they follow the listed ones).
  const positions = useMemo(() => forkPositions(orderedIds), [orderedIds]);

  const signedIn = !!viewer && !viewer.isAnonymous;
  const canModerate = !!viewer && (todo?.creatorId === viewer.id || todo?.ownerId === viewer.id);
  const commentsEnabled = todo?.commentsEnabled !== false;
  const viewerId = viewer?.id ?? null;
  const rights: CommentRights = useMemo(
    () => ({ shared, canComment: shared && signedIn, canModerate, commentsEnabled, signedIn, viewerId }),
    [shared, signedIn, canModerate, commentsEnabled, viewerId],
  );
  const sideThreads = width >= SIDE_THREADS_PX && (activeThread !== null || shown.some((m) => threads.has(m.id)));
  // The user messages of the shown ones that wait for the todo's start.
  const status = todo?.status;
  const kind = todo?.kind;
  const starts = useMemo(() => {
    const out = new Map<string, ScheduledStart>();
    if (!status) return out;
    const now = Date.now();
    for (const m of shown) {
      const s = isAgent(m) ? null : scheduledStartOf(m, { status, kind }, now);
      if (s) out.set(m.id, s);
    }
    return out;
  }, [shown, status, kind]);
  const projectId = todo?.projectId ?? null;
  const agentSettingsId = (todo?.agentSettingsId as string | null | undefined) ?? null;
  const commentsLoading = shared && comments.isPending;
  // Dividers tell ages in minutes: the rows share a time that moves on by the minute.
  const minute = Math.floor(Date.now() / 60_000) * 60_000;
  const toggleThread = useCallback((id: string) => setActiveThread((a) => (a === id ? null : id)), []);
  const view: RowView = useMemo(
    () => ({
      todoId,
      projectId,
      agentSettingsId,
      readOnly,
      members: readOnly ? undefined : members.data,
      viewer,
      rights,
      threads,
      commentsLoading,
      activeThread,
      sideThreads,
      toggleThread,
      setThread: setActiveThread,
      onUseAsPrompt,
    }),
    [todoId, projectId, agentSettingsId, readOnly, members.data, viewer, rights, threads, commentsLoading, activeThread, sideThreads, toggleThread, onUseAsPrompt],
  );

  useLayoutEffect(() => {
    const el = listRef.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver(() => setWidth(el.clientWidth));
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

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
  }, [shown]);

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
  }, [loading, follower, start, todoId, messages, limits, loadOlder]);

  useEffect(() => {
    const el = sentinelRef.current;
    if (!el || follow.pinned || !olderExist || failed || typeof IntersectionObserver === 'undefined') return;
    const io = new IntersectionObserver((entries) => entries.some((e) => e.isIntersecting) && void older(), { root: listRef.current, rootMargin: '200px 0px 0px 0px' });
    io.observe(el);
    return () => io.disconnect();
  }, [follow.pinned, olderExist, failed, older]);

  // A link to a comment: once its message is drawn, it is scrolled to the middle, once.
  const deepLinked = useRef(false);
  useEffect(() => {
    if (deepLinked.current) return;
    const id = commentLink();
    if (!id || !shown.some((m) => m.id === id) || !listRef.current) return;
    deepLinked.current = true;
    follower.current?.unpin();
    setActiveThread(id);
    findAnchor(listRef.current, id)?.scrollIntoView({ block: 'center' });
  }, [shown, follower]);

  // The previous and next block, while this todo is the active one: the move goes through the
  // focused block, so the highlight and the scroll are the same as for an agent's focus.
  useBlockFocus(listRef, follower, items);
  const moveFocus = (step: -1 | 1) => () => {
    const list = listRef.current;
    if (useWorkspaceStore.getState().activeTodoId !== todoId || !list) return false;
    const blocks = blockElements(list);
    if (blocks.length === 0) return false;
    const focusedId = useSurfaceStore.getState().focusedBlockId;
    let at = focusedId ? blocks.findIndex((b) => b.id === blockElementId(focusedId)) : -1;
    if (at < 0) at = blocks.findIndex((b) => b === document.activeElement || b.contains(document.activeElement));
    const next = at < 0 ? (step < 0 ? blocks.length - 1 : 0) : Math.min(blocks.length - 1, Math.max(0, at + step));
    const el = blocks[next]!;
    el.focus({ preventScroll: true });
    focusBlock(el.dataset.blockId ?? null);
    return true;
  };
  useShortcut('goUp', moveFocus(-1));
  useShortcut('goDown', moveFocus(1));

  if (!todo) return <div className="chat-column chat-column-empty" aria-busy="true" />;

  const parentLink =
    !olderExist && todo.parentTodoId ? (
      <a className="chat-parent-link" href={`/t/${todo.parentTodoId}`} title="Open the todo that started this one">
        Started by {parent.data?.content || 'parent todo'}
      </a>
    ) : null;

  return (
    <div className={`chat-column${compact ? ' chat-column-compact' : ''}${sideThreads ? ' chat-column-side-threads' : ''}`}>
      <div className="chat-list" ref={listRef} role="log" aria-label="Chat" aria-live="off" tabIndex={0}>
        <div className="chat-content" ref={contentRef}>
          <div ref={sentinelRef} className="chat-sentinel" aria-hidden="true" />
          {olderExist ? (
            failed ? (
              <button type="button" className="chat-button chat-retry" onClick={() => setFailed(false)}>
                Retry loading earlier messages
              </button>
            ) : loading ? (
              <div className="chat-spinner" role="status" aria-label="Loading earlier messages" />
            ) : null
          ) : null}
          {parentLink}
          {placement.top.map((s, i) => (
            <CompactionDivider key={`top-${i}`} summary={s} now={minute} />
          ))}
          {shown.length === 0 ? <p className="chat-empty">No messages yet.</p> : null}
          {items.map((item) => {
            const turn = turnByLastItem.get(item.key);
            const ms = itemMessages(item);
            return (
              <ChatRow
                key={item.key}
                item={item}
                before={ms.length === 1 ? (placement.before.get(ms[0]!.id) ?? NONE) : ms.flatMap((m) => placement.before.get(m.id) ?? [])}
                after={ms.length === 1 ? (placement.after.get(ms[0]!.id) ?? NONE) : ms.flatMap((m) => placement.after.get(m.id) ?? [])}
                handOver={item.kind === 'message' && takeOvers.has(ms[0]!.id)}
                footer={turn?.showFooter ? { agents: turn.agents, forkPosition: turn.forkPointId ? forkPosition(positions, turn.forkPointId) : null } : null}
                starts={starts}
                rule={rule}
                now={minute}
                view={view}
              />
            );
          })}
          {stickyBottom}
        </div>
      </div>
      {!follow.pinned ? (
        <button type="button" className="chat-scroll-bottom" onClick={() => follower.current?.scrollToBottom()} data-composer={composerFollows || undefined}>
          Scroll to bottom
        </button>
      ) : null}
    </div>
  );
}
