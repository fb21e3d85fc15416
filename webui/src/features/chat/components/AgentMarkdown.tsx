// An agent's text as GitHub-flavoured markdown. The text is hostile: raw HTML in it is dropped,
// the result is sanitized, a link opens only through the scheme-checked opener (an application
// path, http, https, mailto, tel) and an image is shown as a link to it, never loaded. Code
// blocks are monospaced with a copy button. A long text is parsed piece by piece, a few pieces a
// task, so a megabyte of output never holds the page.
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

// One piece, parsed again only when its own text changes.
const Piece = memo(function Piece({ text }: { text: string }) {
  return (
    <div className="chat-md-piece">
      <ReactMarkdown remarkPlugins={REMARK} rehypePlugins={REHYPE} components={COMPONENTS} skipHtml urlTransform={(url) => safeHref(url)}>
        {text}
      </ReactMarkdown>
    </div>
  );
});

// Pieces drawn at once, and added per task after that.
const FIRST_PIECES = 4;
const PIECES_PER_TASK = 2;

export const AgentMarkdown = memo(function AgentMarkdown({ text }: { text: string }) {
  const pieces = useMemo(() => markdownChunks(text), [text]);
  const [shown, setShown] = useState(FIRST_PIECES);
  useEffect(() => {
    if (shown >= pieces.length) return;
    // A macrotask per step, so input and scrolling are handled between the pieces.
    const t = setTimeout(() => setShown((n) => n + PIECES_PER_TASK), 0);
    return () => clearTimeout(t);
  }, [shown, pieces.length]);
  const rest = pieces.length - shown;
  return (
    <div className="chat-md" aria-busy={rest > 0 || undefined}>
      {pieces.slice(0, shown).map((p, i) => (
        <Piece key={i} text={p} />
      ))}
    </div>
  );
});
