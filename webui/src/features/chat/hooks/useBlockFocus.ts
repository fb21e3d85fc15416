// The focused block in one chat column: an agent's "block.focus" or the keyboard's previous and
// next block. A focus asked for after the column appeared scrolls the block to the top of the
// view, smoothly, each time it is asked (the store counts the requests), also when the block is
// drawn only later; the follower lets go of the bottom first so that it does not pull back.
import { useEffect, useRef, type RefObject } from 'react';
import { useFocusedBlock } from '../../../entities/surfaces';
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
    settleAtTop(el, el.closest<HTMLElement>('[role="log"]') ?? list.current);
  }, [blockId, seq, list, follower, drawn]);
}

// Long texts are laid out as they come near the view, so the heights above the block can change
// while the smooth scroll runs and it comes to rest short of the block. Once the view has held
// still for a few frames the block is put at the top once more, without animation. It touches
// only the page, so a column that has gone meanwhile just ends it.
function settleAtTop(el: HTMLElement, view: HTMLElement): void {
  let frame = 0;
  let still = 0;
  let last = Number.NaN;
  const step = () => {
    if (!el.isConnected || !view.contains(el) || ++frame > 180) return;
    still = view.scrollTop === last ? still + 1 : 0;
    last = view.scrollTop;
    if (still < 3) {
      requestAnimationFrame(step);
      return;
    }
    const offset = el.getBoundingClientRect().top - view.getBoundingClientRect().top;
    if (Math.abs(offset) > 2) el.scrollIntoView({ block: 'start' });
  };
  requestAnimationFrame(step);
}
