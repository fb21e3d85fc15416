// Long content drawn a slice at a time: the blocks come from a generator and each slice is
// committed in a task of its own, so a megabyte of agent text never holds the page. A slice
// ends at a character budget that follows how long the last slice took to commit, and at a
// time budget for producing its blocks.
import { Fragment, memo, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';

export interface Block {
  node: ReactNode;
  // About how much the block costs to draw: its characters.
  size: number;
}

// Characters in the first slice (drawn in the first render) and the bounds of later ones. The
// first slice is laid out in full (it is on screen), so it is about a screenful of text; later
// slices start off screen, where their layout is skipped, and may be larger.
export const FIRST_SLICE_CHARS = 4_000;
const MIN_SLICE_CHARS = 1_000;
const MAX_SLICE_CHARS = 24_000;
// A slice's commit aims between these (ms): a long task is one over 50.
const COMMIT_LOW_MS = 8;
const COMMIT_HIGH_MS = 20;
// Producing one slice's blocks stops after this long, whatever the budget.
const PRODUCE_MS = 8;
// Slices drawn one frame each.
const FRAMED_SLICES = 3;

const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

function take(blocks: Iterator<Block>, chars: number, produceMs = PRODUCE_MS): { nodes: ReactNode[]; done: boolean } {
  const nodes: ReactNode[] = [];
  const start = now();
  let used = 0;
  for (;;) {
    const next = blocks.next();
    if (next.done) return { nodes, done: true };
    nodes.push(next.value.node);
    used += next.value.size;
    if (used >= chars || now() - start > produceMs) return { nodes, done: false };
  }
}

// A drawn slice never draws again: later slices only add siblings.
// Each slice lays itself out on its own and is skipped while off screen, so a new slice costs
// its own layout, not the whole content's again.
const Slice = memo(function Slice({ nodes }: { nodes: ReactNode[] }) {
  return <div className="sliced-part">{nodes}</div>;
});

interface Progress {
  source: () => Iterator<Block>;
  slices: ReactNode[][];
  done: boolean;
}

function begin(source: () => Iterator<Block>): { progress: Progress; rest: Iterator<Block> } {
  const rest = source();
  // Bounded by characters alone: a short text is drawn whole in the first render, however slow
  // the machine is.
  const first = take(rest, FIRST_SLICE_CHARS, Infinity);
  return { progress: { source, slices: [first.nodes], done: first.done }, rest };
}

// `source` makes a fresh generator of the content's blocks; a new function starts over (pass a
// memoised one). `onDone` is told once every block is drawn.
export function SlicedBlocks({ source, onDone }: { source: () => Iterator<Block>; onDone?: () => void }) {
  const rest = useRef<Iterator<Block> | null>(null);
  const [progress, setProgress] = useState<Progress>(() => {
    const b = begin(source);
    rest.current = b.rest;
    return b.progress;
  });
  let shown = progress;
  if (progress.source !== source) {
    // New content: its first slice in this render, the old slices gone.
    const b = begin(source);
    rest.current = b.rest;
    shown = b.progress;
    setProgress(shown);
  }
  const budget = useRef(FIRST_SLICE_CHARS);
  const renderedAt = useRef(0);
  renderedAt.current = now();

  useLayoutEffect(() => {
    // Render and commit of the slice just added: the next slice grows or shrinks with it.
    const took = now() - renderedAt.current;
    if (took > COMMIT_HIGH_MS) budget.current = Math.max(MIN_SLICE_CHARS, Math.floor(budget.current / 2));
    else if (took < COMMIT_LOW_MS) budget.current = Math.min(MAX_SLICE_CHARS, budget.current * 2);
  });

  useEffect(() => {
    if (shown.done) {
      onDone?.();
      return;
    }
    const from = rest.current;
    if (!from) return;
    let frame = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const next = () => {
      const taken = take(from, budget.current);
      setProgress((p) => (p.source === shown.source ? { ...p, slices: [...p.slices, taken.nodes], done: taken.done } : p));
    };
    // The first slices may be on screen, where they are laid out and painted in full: each of
    // them waits for the frame that draws the one before, so that no frame lays out several,
    // and that frame's cost (style, layout, paint: from its callback to the task after it)
    // bounds the next budget. Later slices start off screen, where their layout is skipped: a
    // task of their own is enough, as it is on a hidden page, which draws no frames.
    if (shown.slices.length > FRAMED_SLICES || typeof requestAnimationFrame !== 'function' || document.hidden) timer = setTimeout(next, 0);
    else
      frame = requestAnimationFrame(() => {
        const framed = now();
        timer = setTimeout(() => {
          const drawn = now() - framed;
          if (drawn > COMMIT_HIGH_MS) budget.current = Math.max(MIN_SLICE_CHARS, Math.floor(budget.current / 2));
          next();
        }, 0);
      });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [shown, onDone]);

  return (
    <>
      {shown.slices.map((nodes, i) => (
        <Slice key={i} nodes={nodes} />
      ))}
    </>
  );
}

// A long text as line-aligned pieces (for a <pre>): each piece ends at a newline past `piece`
// characters, or at `piece` characters when no newline comes.
export function* textPieces(text: string, piece = 2_000): Generator<Block> {
  let at = 0;
  let n = 0;
  while (at < text.length) {
    let end = Math.min(text.length, at + piece);
    if (end < text.length) {
      const nl = text.indexOf('\n', end);
      if (nl !== -1 && nl - end < piece) end = nl + 1;
    }
    yield { node: <Fragment key={n++}>{text.slice(at, end)}</Fragment>, size: end - at };
    at = end;
  }
}
