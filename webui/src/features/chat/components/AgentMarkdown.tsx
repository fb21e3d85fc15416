// An agent's text as GitHub-flavoured markdown. The text is hostile: raw HTML in it is dropped,
// the result is sanitized, a link opens only through the scheme-checked opener (an application
// path, http, https, mailto, tel) and an image is shown as a link to it, never loaded. Code
// blocks are monospaced with a copy button. A long text is cut into pieces and only the pieces
// near the view are parsed, so a megabyte of output never holds the page.
import { memo, useEffect, useMemo, useState, type ComponentProps, type MouseEvent } from 'react';
import ReactMarkdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import rehypeSanitize, { defaultSchema } from 'rehype-sanitize';
import { openLink } from '../../workspace';
import { markdownChunks } from '../logic/markdownChunks';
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
const REMARK = [remarkGfm];
// GitHub's schema, with phone links too (the opener takes them).
const SCHEMA = { ...defaultSchema, protocols: { ...defaultSchema.protocols, href: [...(defaultSchema.protocols?.href ?? []), 'tel'] } };
const REHYPE: NonNullable<ComponentProps<typeof ReactMarkdown>['rehypePlugins']> = [[rehypeSanitize, SCHEMA]];

// One piece, parsed again only when its own text changes. Until it comes near the view it is
// its plain text: cheap to lay out, found by the browser's search, and about the height it will
// have once drawn as markdown.
const Piece = memo(function Piece({ text, index, near }: { text: string; index: number; near: boolean }) {
  if (!near) {
    return (
      <div className="chat-md-piece chat-md-raw" data-piece={index}>
        {text}
      </div>
    );
  }
  return (
    <div className="chat-md-piece" data-piece={index}>
      <ReactMarkdown remarkPlugins={REMARK} rehypePlugins={REHYPE} components={COMPONENTS} skipHtml urlTransform={(url) => safeHref(url)}>
        {text}
      </ReactMarkdown>
    </div>
  );
});

// How far outside the view a piece is drawn ahead of being scrolled to.
const NEAR_MARGIN = '1500px 0px';

// The pieces that are, or were, near the view. Without an IntersectionObserver (tests, old
// engines) every piece counts as near.
function useNearPieces(box: HTMLElement | null, count: number): (i: number) => boolean {
  const [near, setNear] = useState<ReadonlySet<number>>(() => new Set());
  const observed = typeof IntersectionObserver !== 'undefined';
  useEffect(() => {
    if (!box || !observed || count < 2) return;
    const io = new IntersectionObserver(
      (entries) => {
        const coming = entries.filter((e) => e.isIntersecting).map((e) => Number((e.target as HTMLElement).dataset.piece));
        if (coming.length > 0) setNear((old) => (coming.every((i) => old.has(i)) ? old : new Set([...old, ...coming])));
      },
      { rootMargin: NEAR_MARGIN },
    );
    for (const el of Array.from(box.querySelectorAll(':scope > [data-piece]'))) io.observe(el);
    return () => io.disconnect();
  }, [box, observed, count]);
  return (i) => !observed || count < 2 || near.has(i);
}

export const AgentMarkdown = memo(function AgentMarkdown({ text }: { text: string }) {
  const pieces = useMemo(() => markdownChunks(text), [text]);
  const [box, setBox] = useState<HTMLDivElement | null>(null);
  const isNear = useNearPieces(box, pieces.length);
  return (
    <div className="chat-md" ref={setBox}>
      {pieces.map((p, i) => (
        <Piece key={i} index={i} text={p} near={isNear(i)} />
      ))}
    </div>
  );
});
