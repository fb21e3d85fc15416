// The focused block in one chat column: an agent's "block.focus" or the keyboard's previous and
// next block. A focus asked for after the column appeared scrolls the block to the top of the
// view, smoothly, each time it is asked (the store counts the requests), also when the block is
// drawn only later; the follower lets go of the bottom first so that it does not pull back.
import { useEffect, useRef, type RefObject } from 'react';
import { useFocusedBlock } from '../../capabilities';
import type { ChatFollower } from '../logic/follow';

export const blockElementId = (blockId: string) => `block-${blockId}`;

export function blockElements(list: HTMLElement): HTMLElement[] {
  return [...list.querySelectorAll<HTMLElement>('[id^="block-"]')];
}

export function useBlockFocus(list: RefObject<HTMLElement | null>, follower: RefObject<ChatFollower | null>, drawn: unknown): void {
  const { blockId, seq } = useFocusedBlock();
  const served = useRef(seq);
  useEffect(() => {
    if (served.current === seq || !blockId || !list.current) return;
    const el = document.getElementById(blockElementId(blockId));
    if (!el || !list.current.contains(el)) return;
    served.current = seq;
    follower.current?.unpin();
    el.scrollIntoView({ behavior: 'smooth', block: 'start' });
  }, [blockId, seq, list, follower, drawn]);
}
