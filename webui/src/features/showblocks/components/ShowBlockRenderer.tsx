import type { BlockRendererProps } from '../../../entities/blocks';
import { useCollectedPanelStore } from '../../todo-page';
import type { ShowBlock } from '../logic';
import { ShowBlockView } from './ShowBlockView';

// The chat's renderer for show and preview blocks. On a page of one's own a preview opens in
// the todo's side panel.
export function ShowBlockRenderer({ block, message, todoId, projectId, host, interactive }: BlockRendererProps) {
  const openInPanel = interactive && host.kind === 'chat' ? (key: string) => useCollectedPanelStore.getState().openPreview(todoId, key) : undefined;
  return <ShowBlockView block={block as ShowBlock} todoId={todoId} projectId={projectId} messageId={message.id} host={host} onOpenPreviewInPanel={openInPanel} />;
}
