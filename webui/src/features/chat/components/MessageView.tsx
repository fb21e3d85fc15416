// One message: a user's on the right with its text, attachments and actions; an agent's on the
// left with its visible blocks.
import { memo, useMemo } from 'react';
import type { Message } from '../../../lib/api/router';
import { childBlocks, isAgent, visibleBlocks, type ReasoningRule } from '../logic/messages';
import type { Author } from '../logic/author';
import { AuthorAvatar } from './AuthorAvatar';
import { BlockView } from './BlockView';
import { AgentMarkdown } from './AgentMarkdown';
import { CopyButton } from './CopyButton';
import { copyAllText } from './copyAll';

export interface MessageViewProps {
  message: Message;
  todoId: string;
  projectId: string | null;
  rule: ReasoningRule;
  interactive: boolean;
  sender: Author;
  fromSomeoneElse: boolean;
  commentButton: React.ReactNode;
  // The message waits for its todo's start: the scheduled-start panel shows it instead of its text.
  awaitsStart?: boolean;
  // That panel.
  scheduledStart?: React.ReactNode;
}

function Attachments({ message }: { message: Message }) {
  const list = (Array.isArray(message.attachments) ? message.attachments : []) as { id?: string; originalName?: string }[];
  if (list.length === 0) return null;
  return (
    <ul className="chat-attachments" aria-label="Attachments">
      {list.map((a, i) => (
        <li key={a.id ?? i} className="chat-attachment">
          {a.originalName ?? 'file'}
        </li>
      ))}
    </ul>
  );
}

export const MessageView = memo(function MessageView({
  message,
  todoId,
  projectId,
  rule,
  interactive,
  sender,
  fromSomeoneElse,
  commentButton,
  awaitsStart = false,
  scheduledStart,
}: MessageViewProps) {
  const isUser = !isAgent(message);
  const children = useMemo(() => childBlocks(message), [message]);
  const text = typeof message.content === 'string' ? message.content : '';
  if (isUser) {
    // A snippet's todo.chat lands as a user message; it says so, so it never reads as the user's own.
    const bySnippet = message.origin === 'snippet';
    const label = bySnippet ? 'Message sent by a snippet' : fromSomeoneElse ? `Message from ${sender.name ?? 'someone'}` : 'Your message';
    return (
      <article className={bySnippet ? 'chat-message chat-user chat-by-snippet' : 'chat-message chat-user'} data-comment-anchors={message.id} aria-label={label}>
        {fromSomeoneElse ? <AuthorAvatar author={sender} /> : null}
        <div className="chat-bubble">
          {bySnippet ? <span className="chat-origin">Sent by a snippet</span> : null}
          <Attachments message={message} />
          {text && !awaitsStart ? <p className="chat-text">{text}</p> : null}
          {scheduledStart}
          {message.queued ? <span className="chat-queued">Queued</span> : null}
        </div>
        <div className="chat-actions">
          {text ? <CopyButton label="Copy text content only" what="Message content" text={() => text.trim()} /> : null}
          <CopyButton label="Copy all content (text + attachments)" what="Message content and attachments" text={() => copyAllText(message)} />
          {commentButton}
        </div>
      </article>
    );
  }
  const blocks = visibleBlocks(message, rule);
  return (
    <article className="chat-message chat-agent" data-comment-anchors={message.id} aria-label="Agent message" aria-busy={message.streaming ? true : undefined}>
      <Attachments message={message} />
      {text ? <AgentMarkdown text={text} streaming={!!message.streaming} /> : null}
      {blocks.map((b) => (
        <BlockView key={b.id} block={b} message={message} childrenOf={children} todoId={todoId} projectId={projectId} interactive={interactive} />
      ))}
    </article>
  );
});
