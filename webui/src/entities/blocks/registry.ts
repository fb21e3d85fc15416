// Which component draws a block of a given type in the chat. The chat itself knows only the
// plainest form (the block's type and text); the show blocks and the tools' own views register
// theirs here once, at start, and win over the plain one for their types.
import type { ComponentType, ReactNode } from 'react';
import type { Block, Message } from '../../lib/api/router';

export interface BlockHost {
  kind: 'chat' | 'panel';
}

export interface BlockRendererProps {
  block: Block;
  message: Message;
  todoId: string;
  projectId: string | null;
  host: BlockHost;
  // The block's child blocks, already drawn (grouped by their parentBlockId).
  children?: ReactNode;
  // False for a read-only page (a shared todo): no approvals, no edits.
  interactive: boolean;
}

export type BlockRenderer = ComponentType<BlockRendererProps>;

const renderers = new Map<string, BlockRenderer>();
const listeners = new Set<() => void>();
let version = 0;

// Registers `renderer` for each type; returns the undo. A later registration for a type wins.
export function registerBlockRenderer(types: string | string[], renderer: BlockRenderer): () => void {
  const list = Array.isArray(types) ? types : [types];
  for (const t of list) renderers.set(t, renderer);
  version++;
  for (const fn of [...listeners]) fn();
  return () => {
    for (const t of list) if (renderers.get(t) === renderer) renderers.delete(t);
    version++;
    for (const fn of [...listeners]) fn();
  };
}

export const blockRendererFor = (type: string | undefined): BlockRenderer | undefined => (type ? renderers.get(type) : undefined);

export function onBlockRenderers(fn: () => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}
export const blockRenderersVersion = () => version;

// Types whose completed blocks may be folded into a group of tool-only messages.
const groupable = new Set(['read', 'glob', 'grep', 'ls', 'bash', 'search', 'fetch', 'web_search', 'list', 'view']);
export const isGroupableType = (type: string | undefined) => !!type && groupable.has(type);
