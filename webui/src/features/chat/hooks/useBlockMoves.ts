// The shortcuts to the previous and next block, while this todo is the active one: the move goes
// through the focused block, so the highlight and the scroll are the same as for an agent's focus.
import type { RefObject } from 'react';
import { useWorkspaceStore } from '../../../entities/workspace';
import { focusBlock, useSurfaceStore } from '../../../entities/surfaces';
import { useShortcut } from '../../../entities/settings';
import { blockElementId, blockElements } from './useBlockFocus';

export function useBlockMoves(listRef: RefObject<HTMLElement | null>, todoId: string): void {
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
}
