// One block through the renderer registered for its type, its child blocks drawn inside it.
import { memo, useSyncExternalStore } from 'react';
import type { Block, Message } from '../../../lib/api/router';
import { blockRendererFor, blockRenderersVersion, onBlockRenderers, type BlockHost } from '../../../entities/blocks';
import { PlainBlock } from '../blocks/PlainBlock';
import { useIsFocusedBlock } from '../../../entities/surfaces';
import { blockElementId } from '../hooks/useBlockFocus';

export interface BlockViewProps {
  block: Block;
  message: Message;
  childrenOf: Map<string, Block[]>;
  todoId: string;
  projectId: string | null;
  interactive: boolean;
  host?: BlockHost;
}

const CHAT: BlockHost = { kind: 'chat' };

export const BlockView = memo(function BlockView({ block, message, childrenOf, todoId, projectId, interactive, host = CHAT }: BlockViewProps) {
  useSyncExternalStore(onBlockRenderers, blockRenderersVersion);
  const Renderer = blockRendererFor(block.type) ?? PlainBlock;
  const kids = childrenOf.get(block.id) ?? [];
  const focused = useIsFocusedBlock(block.id);
  return (
    <div id={blockElementId(block.id)} className="chat-block-frame" tabIndex={-1} data-block-id={block.id} data-focused={focused || undefined}>
      <Renderer block={block} message={message} todoId={todoId} projectId={projectId} host={host} interactive={interactive}>
        {kids.length > 0
          ? kids.map((k) => <BlockView key={k.id} block={k} message={message} childrenOf={childrenOf} todoId={todoId} projectId={projectId} interactive={interactive} host={host} />)
          : null}
      </Renderer>
    </div>
  );
});
