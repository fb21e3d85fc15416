// The page's first frame is its header and frame; the conversation and the side panel follow in
// the next ones, drawn in slices (a transition), so that opening a large todo never holds the page
// in one long task. False until then.
import { startTransition, useEffect, useState } from 'react';

export function useDeferredFill(): boolean {
  const [filled, setFilled] = useState(false);
  useEffect(() => startTransition(() => setFilled(true)), []);
  return filled;
}
