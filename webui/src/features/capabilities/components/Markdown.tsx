// Agent text as markdown, drawn as React elements only: raw HTML in the text stays text (this
// page's origin holds the native channel), and links go through openLink, which keeps
// application paths in the application and refuses scripts and other schemes. Long text is
// drawn a slice at a time; a long paragraph or code block comes in pieces of its own.
import { useMemo, type ReactNode } from 'react';
import { SlicedBlocks, textPieces, type Block } from '../../../components/sliced/SlicedBlocks';
import { openLink } from '../../../entities/workspace';

// Past this many characters a paragraph or code block is drawn as several pieces.
const PIECE_CHARS = 8_000;

const INLINE = /(`[^`]+`)|(\*\*[^*]+\*\*)|(\*[^*\s][^*]*\*|_[^_\s][^_]*_)|(\[[^\]]+\]\((?:[^()\s]|\([^()\s]*\))+\))/g;

function inline(text: string, key: string): ReactNode[] {
  const out: ReactNode[] = [];
  let last = 0;
  let i = 0;
  for (const m of text.matchAll(INLINE)) {
    if (m.index > last) out.push(text.slice(last, m.index));
    const t = m[0];
    const k = `${key}-${i++}`;
    if (m[1]) out.push(<code key={k}>{t.slice(1, -1)}</code>);
    else if (m[2]) out.push(<strong key={k}>{inline(t.slice(2, -2), k)}</strong>);
    else if (m[3]) out.push(<em key={k}>{inline(t.slice(1, -1), k)}</em>);
    else {
      const close = t.indexOf('](');
      const label = t.slice(1, close);
      const href = t.slice(close + 2, -1);
      out.push(
        <a
          key={k}
          href={href}
          onClick={(e) => {
            e.preventDefault();
            openLink(href);
          }}
        >
          {inline(label, k)}
        </a>,
      );
    }
    last = m.index + t.length;
  }
  if (last < text.length) out.push(text.slice(last));
  return out;
}

// A paragraph's text cut at a space near every PIECE_CHARS characters, never inside a link or
// other inline markup that spans the cut (the cut moves to the next space outside one).
function paragraphPieces(text: string): string[] {
  if (text.length <= PIECE_CHARS) return [text];
  const out: string[] = [];
  let at = 0;
  while (text.length - at > PIECE_CHARS) {
    let cut = text.indexOf(' ', at + PIECE_CHARS);
    while (cut !== -1 && insideInline(text, at, cut)) cut = text.indexOf(' ', cut + 1);
    if (cut === -1) break;
    out.push(text.slice(at, cut));
    at = cut + 1;
  }
  out.push(text.slice(at));
  return out;
}

// Whether the inline markup starting in text[from..] covers position `at`.
function insideInline(text: string, from: number, at: number): boolean {
  const window = text.slice(Math.max(from, at - 1024), Math.min(text.length, at + 1024));
  const offset = at - Math.max(from, at - 1024);
  for (const m of window.matchAll(INLINE)) {
    if (m.index < offset && m.index + m[0].length > offset) return true;
    if (m.index >= offset) break;
  }
  return false;
}

export function* markdownBlocks(text: string): Generator<Block> {
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  let i = 0;
  let n = 0;
  const bullet = /^\s*([-*+]|\d+[.)])\s+/;
  while (i < lines.length) {
    const line = lines[i]!;
    const key = `b${n++}`;
    if (line.startsWith('```')) {
      const body: string[] = [];
      i++;
      while (i < lines.length && !lines[i]!.startsWith('```')) body.push(lines[i++]!);
      i++;
      const code = body.join('\n');
      // One <pre> per piece; the continued ones join the first without a gap.
      let k = 0;
      for (const piece of textPieces(code, PIECE_CHARS)) {
        yield {
          node: (
            <pre key={`${key}-${k}`} className={k > 0 ? 'markdown-continued' : undefined}>
              <code>{piece.node}</code>
            </pre>
          ),
          size: piece.size,
        };
        k++;
      }
      if (k === 0)
        yield {
          node: (
            <pre key={key}>
              <code />
            </pre>
          ),
          size: 1,
        };
      continue;
    }
    const heading = /^(#{1,6})\s+(.*)$/.exec(line);
    if (heading) {
      const level = Math.min(6, heading[1]!.length + 2);
      const Tag = `h${level}` as 'h3';
      yield { node: <Tag key={key}>{inline(heading[2]!, key)}</Tag>, size: line.length };
      i++;
      continue;
    }
    if (bullet.test(line)) {
      const ordered = /^\s*\d/.test(line);
      const items: string[] = [];
      while (i < lines.length && bullet.test(lines[i]!)) items.push(lines[i++]!.replace(bullet, ''));
      const List = ordered ? 'ol' : 'ul';
      // A long list in runs of items; an ordered run starts at its first item's number.
      let j = 0;
      while (j < items.length) {
        const from = j;
        let size = 0;
        while (j < items.length && (j === from || size + items[j]!.length <= PIECE_CHARS)) size += items[j++]!.length + 1;
        yield {
          node: (
            <List key={`${key}-${from}`} start={ordered && from > 0 ? from + 1 : undefined} className={from > 0 ? 'markdown-continued' : undefined}>
              {items.slice(from, j).map((t, k) => (
                <li key={from + k}>{inline(t, `${key}-${from + k}`)}</li>
              ))}
            </List>
          ),
          size,
        };
      }
      continue;
    }
    if (line.trim() === '') {
      i++;
      continue;
    }
    const para: string[] = [];
    while (i < lines.length && lines[i]!.trim() !== '' && !lines[i]!.startsWith('```') && !/^#{1,6}\s/.test(lines[i]!) && !bullet.test(lines[i]!)) para.push(lines[i++]!);
    const pieces = paragraphPieces(para.join(' '));
    for (const [k, piece] of pieces.entries()) {
      yield { node: <p key={`${key}-${k}`} className={k > 0 ? 'markdown-continued' : undefined}>{inline(piece, `${key}-${k}`)}</p>, size: piece.length };
    }
  }
}

export function Markdown({ text, onDone }: { text: string; onDone?: () => void }) {
  const source = useMemo(() => () => markdownBlocks(text), [text]);
  return (
    <div className="markdown">
      <SlicedBlocks source={source} onDone={onDone} />
    </div>
  );
}

// Text as it stands in a <pre>, drawn a slice at a time.
export function SlicedPre({ text, className }: { text: string; className?: string }) {
  const source = useMemo(() => () => textPieces(text), [text]);
  return (
    <pre className={className}>
      <SlicedBlocks source={source} />
    </pre>
  );
}
