// One drawn item of the conversation with what stands around it: the compaction dividers before
// and after it, a hand-over marker, its comment thread and its turn's footer. A row draws again
// only when its own messages, its turn or the column's settings change, so a streamed chunk
// costs the row it lands in, not every row of a long chat.
import { Fragment, memo } from 'react';
import type { ChatComment, Message, ProjectMember } from '../../../lib/api/router';
import type { CompactionSummary } from '../logic/dividers';
import { itemMessages, type ChatItem } from '../logic/items';
import { isAgent, reasoningShown, type ReasoningRule } from '../logic/messages';
import { threadOffered, type CommentRights } from '../logic/comments';
import { messageAuthor } from '../logic/author';
import type { ScheduledStart } from '../logic/scheduledStart';
import { BlockView } from './BlockView';
import { CommentButton } from './CommentButton';
import { CommentThread } from './CommentThread';
import { CompactionDivider } from './CompactionDivider';
import { HandOver } from './HandOver';
import { MessageView } from './MessageView';
import { ScheduledStartPanel } from './ScheduledStartPanel';
import { TurnFooter } from './TurnFooter';

// What every row of one column shares; the column keeps it the same object while none of it
// changes.
export interface RowView {
  todoId: string;
  projectId: string | null;
  agentSettingsId: string | null;
  readOnly: boolean;
  members: readonly ProjectMember[] | undefined;
  viewer: { id: string; name?: string | null } | null;
  rights: CommentRights;
  threads: Map<string, ChatComment[]>;
  commentsLoading: boolean;
  activeThread: string | null;
  sideThreads: boolean;
  toggleThread(messageId: string): void;
  setThread(messageId: string | null): void;
  onUseAsPrompt?(text: string): void;
}

export interface RowFooter {
  agents: Message[];
  forkPosition: number | null;
}

export interface ChatRowProps {
  item: ChatItem;
  before: CompactionSummary[];
  after: CompactionSummary[];
  handOver: boolean;
  footer: RowFooter | null;
  // The start a user message of this row waits for, keyed by the message.
  starts: ReadonlyMap<string, ScheduledStart>;
  rule: ReasoningRule;
  // The time the dividers' labels are written for.
  now: number;
  view: RowView;
}

function sameList<T>(a: readonly T[], b: readonly T[]): boolean {
  return a === b || (a.length === b.length && a.every((x, i) => x === b[i]));
}

const sameStart = (a: ScheduledStart | undefined, b: ScheduledStart | undefined) =>
  a === b || (!!a && !!b && a.manual === b.manual && (a.manual || b.manual || a.at === b.at));

// The reasoning rule changes for every row when the column's last agent message changes (a new
// turn starts), and the time once a minute; a row draws again only if that changes what it shows:
// the reasoning of its own messages, or the age labels of its own dividers.
function sameRuleAndTime(p: ChatRowProps, n: ChatRowProps, messages: Message[]): boolean {
  if (p.now !== n.now && (n.before.length > 0 || n.after.length > 0)) return false;
  return p.rule === n.rule || messages.every((m) => reasoningShown(p.rule, m) === reasoningShown(n.rule, m));
}

function sameRow(p: ChatRowProps, n: ChatRowProps): boolean {
  if (p.view !== n.view || p.handOver !== n.handOver || !sameList(p.before, n.before) || !sameList(p.after, n.after)) return false;
  const pm = itemMessages(p.item);
  const nm = itemMessages(n.item);
  if (p.item.kind !== n.item.kind || p.item.key !== n.item.key || !sameList(pm, nm) || !sameRuleAndTime(p, n, nm)) return false;
  if (!p.footer !== !n.footer) return false;
  if (p.footer && n.footer && (p.footer.forkPosition !== n.footer.forkPosition || !sameList(p.footer.agents, n.footer.agents))) return false;
  return nm.every((m) => sameStart(p.starts.get(m.id), n.starts.get(m.id)));
}

function Body({ item, starts, rule, view }: Pick<ChatRowProps, 'item' | 'starts' | 'rule' | 'view'>) {
  const interactive = !view.readOnly;
  if (item.kind === 'group') {
    return (
      <article className="chat-message chat-agent chat-group" data-comment-anchors={item.messages.map((m) => m.id).join(' ')} aria-label="Tool calls">
        {item.entries.map((e) => {
          const m = item.messages.find((x) => x.id === e.messageId)!;
          return <BlockView key={e.block.id} block={e.block} message={m} childrenOf={new Map([[e.block.id, e.children]])} todoId={view.todoId} projectId={view.projectId} interactive={interactive} />;
        })}
      </article>
    );
  }
  const m = item.message;
  const agent = isAgent(m);
  const own = !m.userId || m.userId === view.viewer?.id;
  const start = agent ? undefined : starts.get(m.id);
  return (
    <MessageView
      message={m}
      todoId={view.todoId}
      projectId={view.projectId}
      rule={rule}
      interactive={interactive}
      sender={messageAuthor(m, view.members, view.viewer)}
      fromSomeoneElse={!agent && !own}
      commentButton={agent ? null : <CommentButton todoId={view.todoId} rights={view.rights} onOpenThread={() => view.toggleThread(m.id)} />}
      awaitsStart={!!start}
      scheduledStart={start ? <ScheduledStartPanel todoId={view.todoId} message={m} start={start} agentSettingsId={view.agentSettingsId} interactive={interactive} /> : null}
    />
  );
}

function Thread({ message: m, view }: { message: Message; view: RowView }) {
  const list = view.threads.get(m.id) ?? [];
  const active = view.activeThread === m.id;
  if (!threadOffered(view.rights, list.length > 0) && !active) return null;
  if (list.length === 0 && !active) return null;
  return (
    <CommentThread
      todoId={view.todoId}
      messageId={m.id}
      comments={list}
      rights={view.rights}
      open={active}
      onOpen={(o) => view.setThread(o ? m.id : null)}
      onUseAsPrompt={view.onUseAsPrompt}
      loading={view.commentsLoading}
      side={view.sideThreads}
      alignRight={!isAgent(m)}
    />
  );
}

export const ChatRow = memo(function ChatRow({ item, before, after, handOver, footer, starts, rule, now, view }: ChatRowProps) {
  const ms = itemMessages(item);
  const first = ms[0]!;
  const last = ms[ms.length - 1]!;
  const lastAgent = footer?.agents[footer.agents.length - 1];
  return (
    <Fragment>
      {before.map((s, i) => (
        <CompactionDivider key={`b-${i}`} summary={s} now={now} />
      ))}
      {handOver ? <HandOver name={messageAuthor(first, view.members, view.viewer).name} own={first.userId === view.viewer?.id} at={first.createdAt} /> : null}
      <div className="chat-row" data-role={isAgent(first) ? 'assistant' : 'user'}>
        <Body item={item} starts={starts} rule={rule} view={view} />
        <Thread message={last} view={view} />
      </div>
      {footer ? (
        <TurnFooter
          todoId={view.todoId}
          projectId={view.projectId}
          agentSettingsId={view.agentSettingsId}
          agents={footer.agents}
          forkPosition={footer.forkPosition}
          commentButton={lastAgent ? <CommentButton todoId={view.todoId} rights={view.rights} onOpenThread={() => view.toggleThread(lastAgent.id)} /> : null}
          readOnly={view.readOnly}
        />
      ) : null}
      {after.map((s, i) => (
        <CompactionDivider key={`a-${i}`} summary={s} now={now} />
      ))}
    </Fragment>
  );
}, sameRow);
