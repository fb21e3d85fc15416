// An agent's text as GitHub-flavoured markdown. The text is hostile: raw HTML in it is dropped,
// the result is sanitized, a link opens only through the scheme-checked opener (an application
// path, http, https, mailto, tel) and an image is shown as a link to it, never loaded. Code
// blocks are monospaced with a copy button. A long text is cut into pieces and only the pieces
// near the view are parsed, so a megabyte of output never holds the page; a long piece is parsed
// in a worker where there is one, so a turn growing into it never holds a frame once the worker
// has started (until then it is parsed here at a bounded rate).
import { memo, useEffect, useMemo, useRef, useState, type ComponentProps, type MouseEvent } from 'react';
import { flushSync } from 'react-dom';
import Markdown, { type Components } from 'react-markdown';
import type { Root } from 'hast';
import { openLink } from '../../../entities/workspace';
import { markdownChunks } from '../logic/markdownChunks';
import { REHYPE, REMARK } from '../logic/markdownOptions';
import { offThreadAvailable, offThreadReady, parseOffThread, warmOffThread } from '../logic/offThreadMarkdown';
import { parseBudgetLeft, spendParse, whenParseBudget } from '../logic/parseBudget';
import { CopyButton } from './CopyButton';

const SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

// The address a link may keep, or '' (drawn as plain text then).
export function safeHref(href: string | null | undefined): string {
  const h = (href ?? '').trim();
  if (!h) return '';
  if (/^\/(?![/\\])\S*$/.test(h)) return h;
  try {
    return SCHEMES.has(new URL(h).protocol) ? h : '';
  } catch {
    return '';
  }
}

function Link({ href, children }: ComponentProps<'a'>) {
  const safe = safeHref(href);
  if (!safe) return <span className="chat-md-badlink">{children}</span>;
  const open = (e: MouseEvent<HTMLAnchorElement>) => {
    e.preventDefault();
    openLink(safe);
  };
  return (
    <a href={safe} onClick={open} rel="noopener noreferrer nofollow" target="_blank">
      {children}
    </a>
  );
}

function Image({ src, alt }: ComponentProps<'img'>) {
  const safe = safeHref(typeof src === 'string' ? src : '');
  const label = alt || safe || 'image';
  return safe ? <Link href={safe}>{`[${label}]`}</Link> : <span className="chat-md-badlink">{`[${label}]`}</span>;
}

const textOf = (node: unknown): string => {
  if (typeof node === 'string' || typeof node === 'number') return String(node);
  if (Array.isArray(node)) return node.map(textOf).join('');
  if (node && typeof node === 'object' && 'props' in node) return textOf((node as { props: { children?: unknown } }).props.children);
  return '';
};

function Pre({ children }: ComponentProps<'pre'>) {
  const code = textOf(children).replace(/\n$/, '');
  return (
    <div className="chat-md-code">
      <pre>{children}</pre>
      <span className="chat-md-code-copy">
        <CopyButton label="Copy code" what="Code" text={() => code} />
      </span>
    </div>
  );
}

const COMPONENTS: Components = { a: Link, img: Image, pre: Pre };

// `tree`: the worker's parse of `text`, drawn without parsing again (it stands in for the parse
// of an empty text, so links, images and code go through the same renderer as a parse here).
function Parsed({ text, tree, cost }: { text: string; tree?: Root; cost?: { ms: number } }) {
  const started = performance.now();
  // The library's synchronous form is a plain function: called here, its parse can be timed.
  const drawn = Markdown({
    remarkPlugins: tree ? [] : REMARK,
    rehypePlugins: tree ? [() => () => structuredClone(tree)] : REHYPE,
    components: COMPONENTS,
    skipHtml: true,
    urlTransform: (url: string) => safeHref(url),
    children: tree ? '' : text,
  });
  const ms = performance.now() - started;
  if (cost) cost.ms = ms;
  spendParse(ms);
  return drawn;
}

// From this length on a piece is parsed in the worker (when there is one); a shorter one costs
// less than the trip there and back.
const OFF_THREAD_CHARS = 2_000;

interface Tree {
  text: string;
  tree: Root | null;
}

// The worker's latest tree for `text` (null: nothing asked). One parse of a piece is in flight at
// a time; a text that changed meanwhile is asked for once that one is back, so a quickly growing
// turn still gets trees. A null tree: the worker failed, the piece is parsed here.
function useOffThreadTree(text: string | null): Tree | null {
  const [got, setGot] = useState<Tree | null>(null);
  const busy = useRef(false);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  useEffect(() => {
    if (text === null || busy.current || got?.text === text) return;
    busy.current = true;
    void parseOffThread(text).then((tree) => {
      busy.current = false;
      if (live.current) setGot({ text, tree });
    });
  }, [text, got]);
  return text === null ? null : got;
}

// While a piece grows (a turn streaming into it) it is parsed again at most every few times its
// last parse took, never more often than this; the text that came since is shown plain after it.
const STREAM_PARSE_MS = 50;
const STREAM_PARSE_FACTOR = 4;
const OVERDUE_FACTOR = 2;

function useStreamedText(text: string, streaming: boolean, cost: { ms: number }): string {
  const [parsed, setParsed] = useState(text);
  const at = useRef(0);
  const latest = useRef(text);
  useEffect(() => {
    latest.current = text;
  }, [text]);
  let stale = parsed !== text;
  const bound = Math.max(STREAM_PARSE_MS, STREAM_PARSE_FACTOR * cost.ms);
  // A page so busy that its timers wait behind the turn's own chunks still parses: a chunk that
  // comes well after the parse was due parses now, without the timer.
  if (stale && streaming && text.startsWith(parsed) && performance.now() - at.current > OVERDUE_FACTOR * bound) {
    setParsed(text);
    stale = false;
  }
  // One timer per wait, not one per chunk: a turn whose chunks come faster than the timer can
  // fire would otherwise put the parse off until the turn ends, showing raw markdown all along.
  // When it fires it takes the text as it is by then.
  useEffect(() => {
    if (!stale || !streaming) return;
    const due = at.current + bound;
    const timer = setTimeout(() => setParsed(latest.current), Math.max(0, due - performance.now()));
    return () => clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `cost` is the running measure of the parses, read when the next one is timed; a new measure is no reason to time it again
  }, [stale, streaming]);
  // A text that no longer grows, or that changed other than by growing, is drawn as it is now.
  const drawn = streaming && text.startsWith(parsed) ? parsed : text;
  useEffect(() => {
    at.current = performance.now();
  }, [drawn]);
  return drawn;
}

// Without an IntersectionObserver (tests, old engines) nothing waits: every piece is drawn at once.
const DEFERRING = typeof IntersectionObserver !== 'undefined';

// One piece, parsed again only when its own text changes. Until it comes near the view it is
// its plain text: cheap to lay out, found by the browser's search, and about the height it will
// have once drawn as markdown.
const Piece = memo(function Piece({ text, index, near, streaming }: { text: string; index: number; near: boolean; streaming: boolean }) {
  const cost = useRef({ ms: 0 });
  // Parsed once the task it comes near in has budget left, else in a later task.
  const [allowed, setAllowed] = useState(() => !DEFERRING || (near && parseBudgetLeft()));
  let may = allowed;
  if (near && !allowed && parseBudgetLeft()) {
    may = true;
    setAllowed(true);
  }
  useEffect(() => {
    if (!near || may) return;
    return whenParseBudget(() => flushSync(() => setAllowed(true)));
  }, [near, may]);
  const growing = streaming && near && may;
  const drawn = useStreamedText(text, growing, cost.current);
  useEffect(() => {
    if (growing) warmOffThread();
  }, [growing]);
  // A growing piece is parsed here, at its bounded rate, until the worker has answered once.
  const offThread = near && may && drawn.length >= OFF_THREAD_CHARS && offThreadAvailable() && (!growing || offThreadReady());
  const got = useOffThreadTree(offThread ? drawn : null);
  // The worker's tree while it is of this text or, as the turn grows, of its start.
  const tree = offThread && got?.tree && text.startsWith(got.text) ? got : null;
  const waiting = offThread && !tree && got?.tree !== null;
  // What was last drawn as markdown stays while the worker works on a longer text (a piece that
  // grows past the worker's threshold, on a page slow to start the worker): going back to the
  // raw text until it answers would show the turn as raw markdown.
  const [last, setLast] = useState<{ text: string; tree: Root | null } | null>(null);
  const kept = waiting && last && text.startsWith(last.text) ? last : null;
  const drawnAs = !near || !may || (waiting && !kept) ? null : tree?.tree ? { text: tree.text, tree: tree.tree } : (kept ?? { text: drawn, tree: null });
  const drawnText = drawnAs?.text ?? null;
  const drawnTree = drawnAs?.tree ?? null;
  useEffect(() => {
    if (drawnText !== null && (drawnText !== last?.text || drawnTree !== last?.tree)) setLast({ text: drawnText, tree: drawnTree });
  }, [drawnText, drawnTree, last]);
  if (!drawnAs) {
    return (
      <div className={`chat-md-piece chat-md-raw${streaming ? ' chat-md-live' : ''}`} data-piece={index}>
        {text}
      </div>
    );
  }
  return (
    <div className={`chat-md-piece${streaming ? ' chat-md-live' : ''}`} data-piece={index}>
      {drawnAs.tree ? <TreePiece text={drawnAs.text} tree={drawnAs.tree} cost={cost.current} /> : <ParsedPiece text={drawnAs.text} cost={cost.current} />}
      {drawnAs.text.length < text.length ? <p className="chat-md-tail">{text.slice(drawnAs.text.length).replace(/^\n+/, '')}</p> : null}
    </div>
  );
});

const ParsedPiece = memo(Parsed);
const TreePiece = memo(Parsed);

// How far outside the view a piece is drawn ahead of being scrolled to.
const NEAR_MARGIN = '1500px 0px';

// The pieces that are, or were, near the view, drawn one per task, the nearest first, so that a
// long text coming into view never parses more than one piece in a task. Without an
// IntersectionObserver (tests, old engines) every piece counts as near.
function useNearPieces(box: HTMLElement | null, count: number): (i: number) => boolean {
  const [near, setNear] = useState<ReadonlySet<number>>(() => new Set());
  const observed = typeof IntersectionObserver !== 'undefined';
  useEffect(() => {
    if (!box || !observed || count < 2) return;
    // Near pieces not drawn yet, with how far each was from the view when last seen.
    const waiting = new Map<number, number>();
    const drawn = new Set<number>();
    let timer: ReturnType<typeof setTimeout> | null = null;
    const drawNext = () => {
      timer = null;
      let best = -1;
      for (const [i, d] of waiting) if (best < 0 || d < waiting.get(best)!) best = i;
      if (best < 0) return;
      waiting.delete(best);
      drawn.add(best);
      setNear((old) => (old.has(best) ? old : new Set([...old, best])));
      if (waiting.size > 0) timer = setTimeout(drawNext, 0);
    };
    const io = new IntersectionObserver(
      (entries) => {
        const view = window.innerHeight;
        for (const e of entries) {
          const i = Number((e.target as HTMLElement).dataset.piece);
          if (!e.isIntersecting) waiting.delete(i);
          else if (!drawn.has(i)) {
            const r = e.boundingClientRect;
            waiting.set(i, r.bottom < 0 ? -r.bottom : r.top > view ? r.top - view : 0);
          }
        }
        if (timer === null) drawNext();
      },
      { rootMargin: NEAR_MARGIN },
    );
    for (const el of Array.from(box.querySelectorAll(':scope > [data-piece]'))) io.observe(el);
    return () => {
      io.disconnect();
      if (timer !== null) clearTimeout(timer);
    };
  }, [box, observed, count]);
  return (i) => !observed || count < 2 || near.has(i);
}

// `streaming`: the text is still being written; its last piece is parsed at a bounded rate.
export const AgentMarkdown = memo(function AgentMarkdown({ text, streaming = false }: { text: string; streaming?: boolean }) {
  const pieces = useMemo(() => markdownChunks(text), [text]);
  const [box, setBox] = useState<HTMLDivElement | null>(null);
  const isNear = useNearPieces(box, pieces.length);
  return (
    <div className="chat-md" ref={setBox}>
      {pieces.map((p, i) => (
        <Piece key={i} index={i} text={p} near={isNear(i)} streaming={streaming && i === pieces.length - 1} />
      ))}
    </div>
  );
});
