import { useEffect, useRef, useState, type RefObject } from 'react';
import { ChatFollower, type FollowState } from '../logic/follow';

// One follower per mounted list (and per todo: a new todo starts pinned).
export function useFollower(list: RefObject<HTMLElement | null>, content: RefObject<HTMLElement | null>, todoId: string) {
  const [state, setState] = useState<FollowState>({ pinned: true, settled: true });
  const follower = useRef<ChatFollower | null>(null);
  useEffect(() => {
    if (!list.current || !content.current) return;
    const f = new ChatFollower(list.current, content.current, setState);
    follower.current = f;
    return () => {
      f.dispose();
      follower.current = null;
    };
  }, [list, content, todoId]);
  return { state, follower };
}
