import type { BlockRendererProps } from '../../chat';
import type { ShowBlock } from '../logic';
import { ShowBlockView } from './ShowBlockView';

// The chat's renderer for show and preview blocks.
export function ShowBlockRenderer({ block, message, todoId, projectId, host }: BlockRendererProps) {
  return <ShowBlockView block={block as ShowBlock} todoId={todoId} projectId={projectId} messageId={message.id} host={host} />;
}
