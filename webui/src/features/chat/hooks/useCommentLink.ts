// A link to a comment (the address's "comment" parameter): once its message is drawn, it is
// scrolled to the middle with its thread open, once.
import { useEffect, useRef, type RefObject } from 'react';
import type { Message } from '../../../lib/api/router';
import { findAnchor } from '../logic/anchor';
import type { ChatFollower } from '../logic/follow';

const commentLink = () => new URLSearchParams(window.location.search).get('comment');

export function useCommentLink(listRef: RefObject<HTMLElement | null>, shown: Message[], follower: RefObject<ChatFollower | null>, openThread: (id: string) => void): void {
  const deepLinked = useRef(false);
  useEffect(() => {
    if (deepLinked.current) return;
    const id = commentLink();
    if (!id || !shown.some((m) => m.id === id) || !listRef.current) return;
    deepLinked.current = true;
    follower.current?.unpin();
    openThread(id);
    findAnchor(listRef.current, id)?.scrollIntoView({ block: 'center' });
  }, [shown, follower, listRef, openThread]);
}
