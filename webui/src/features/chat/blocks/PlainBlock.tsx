// The plainest form of a block: its kind, its status and its text. Renderers registered for a
// type replace it; blocks that await approval get the approval row under it.
import type { BlockRendererProps } from '../../../entities/blocks';
import { ApprovalRow } from './ApprovalRow';
import { AgentMarkdown } from '../components/AgentMarkdown';

const LABELS: Record<string, string> = { reason: 'Thinking', bash: 'Command', edit: 'Edit', read: 'Read', text: '' };

export function PlainBlock({ block, message, todoId, children, interactive }: BlockRendererProps) {
  const content = typeof block.content === 'string' ? block.content : '';
  const status = typeof block.status === 'string' ? block.status : '';
  if (block.type === 'text') {
    return (
      <div className="chat-block chat-block-text" data-streaming={!block.generationCompleted || undefined}>
        <AgentMarkdown text={content} streaming={!block.generationCompleted} />
        {children}
      </div>
    );
  }
  const label = LABELS[block.type ?? ''] ?? block.type ?? 'Block';
  const cmd = typeof block.cmd === 'string' ? block.cmd : '';
  return (
    <div className="chat-block chat-block-tool" data-type={block.type} data-status={status || undefined}>
      <div className="chat-block-head">
        <span className="chat-block-kind">{label}</span>
        {cmd ? <code className="chat-block-cmd">{cmd}</code> : null}
        {status && status !== 'COMPLETED' ? <span className="chat-block-status">{status.toLowerCase().replace(/_/g, ' ')}</span> : null}
      </div>
      {content ? <pre className="chat-block-body">{content}</pre> : null}
      {typeof block.result === 'string' && block.result ? <pre className="chat-block-body chat-block-result">{block.result}</pre> : null}
      {status === 'AWAITING_APPROVAL' && interactive ? <ApprovalRow block={block} messageId={message.id} todoId={todoId} /> : null}
      {children}
    </div>
  );
}
