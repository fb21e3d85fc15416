// The scrolling conversation of one todo. What it draws is decided by pure rules (logic/): the
// window of recent turns, the groups of tool-only messages, turns and their fork points, where
// compaction dividers and hand-over markers stand. The follower keeps the view at the bottom
// while the agent writes, unless the user scrolled away.
import { useMemo, useRef, type ReactNode } from 'react';
import '../chat.css';
import { useAppUser, useUserSettings } from '../../../entities/auth';
import type { CompactionSummary } from '../logic/dividers';
import { forkPosition } from '../logic/fork';
import { itemMessages } from '../logic/items';
import { topLevelMessages } from '../logic/messages';
import { COMPACT_WINDOW, NORMAL_WINDOW } from '../logic/window';
import { useBlockFocus } from '../hooks/useBlockFocus';
import { useBlockMoves } from '../hooks/useBlockMoves';
import { useChatData } from '../hooks/useChatData';
import { useChatRows } from '../hooks/useChatRows';
import { useCommentLink } from '../hooks/useCommentLink';
import { useCommentThreads } from '../hooks/useCommentThreads';
import { useFollower } from '../hooks/useFollower';
import { useOrderedMessages } from '../hooks/useOrderedMessages';
import { useListWidth } from '../hooks/useListWidth';
import { useMessageWindow } from '../hooks/useMessageWindow';
import { useRowView } from '../hooks/useRowView';
import { useScheduledStarts } from '../hooks/useScheduledStarts';
import { CompactionDivider } from './CompactionDivider';
import { ChatRow } from './ChatRow';

const NONE: CompactionSummary[] = [];

export interface ChatColumnProps {
  todoId: string;
  compact?: boolean;
  readOnly?: boolean;
  stickyBottom?: ReactNode;
  composerFollows?: boolean;
  onUseAsPrompt?(text: string): void;
}

export function ChatColumn({ todoId, compact = false, readOnly = false, stickyBottom, composerFollows = false, onUseAsPrompt }: ChatColumnProps) {
  const { todo, shared, summaries, comments, commentsLoading, parentContent, members } = useChatData(todoId, readOnly);
  const viewer = useAppUser();
  const settings = useUserSettings();
  const limits = compact ? COMPACT_WINDOW : NORMAL_WINDOW;

  const listRef = useRef<HTMLDivElement | null>(null);
  const contentRef = useRef<HTMLDivElement | null>(null);
  const sentinelRef = useRef<HTMLDivElement | null>(null);
  const { state: follow, follower } = useFollower(listRef, contentRef, todoId);
  const width = useListWidth(listRef);

  const { ordered, orderedIds } = useOrderedMessages(todo);
  const messages = useMemo(() => topLevelMessages(ordered), [ordered]);
  const { shown, olderExist, loading, failed, retry } = useMessageWindow({ todoId, loaded: !!todo, hasMore: !!todo?.hasMoreMessages, messages, limits, follow, follower, listRef, sentinelRef });
  const { rule, placement, items, turnByLastItem, takeOvers, positions } = useChatRows({ orderedIds, messages, shown, summaries, settings });
  const { threads, activeThread, setActiveThread, toggleThread, sideThreads } = useCommentThreads(comments, shown, width);
  const starts = useScheduledStarts(shown, todo?.status, todo?.kind);
  // Dividers tell ages in minutes: the rows share a time that moves on by the minute.
  const minute = Math.floor(Date.now() / 60_000) * 60_000;
  const view = useRowView({ todoId, todo, readOnly, shared, viewer, members, threads, commentsLoading, activeThread, sideThreads, toggleThread, setThread: setActiveThread, onUseAsPrompt });

  useCommentLink(listRef, shown, follower, setActiveThread);
  useBlockFocus(listRef, follower, items);
  useBlockMoves(listRef, todoId);

  if (!todo) return <div className="chat-column chat-column-empty" aria-busy="true" />;

  const parentLink =
    !olderExist && todo.parentTodoId ? (
      <a className="chat-parent-link" href={`/t/${todo.parentTodoId}`} title="Open the todo that started this one">
        Started by {parentContent || 'parent todo'}
      </a>
    ) : null;

  return (
    <div className={`chat-column${compact ? ' chat-column-compact' : ''}${sideThreads ? ' chat-column-side-threads' : ''}`}>
      <div className="chat-list" ref={listRef} role="log" aria-label="Chat" aria-live="off" tabIndex={0}>
        <div className="chat-content" ref={contentRef}>
          <div ref={sentinelRef} className="chat-sentinel" aria-hidden="true" />
          {olderExist ? (
            failed ? (
              <button type="button" className="chat-button chat-retry" onClick={retry}>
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
