import { describe, expect, it } from 'vitest';
import { markdownChunks } from './markdownChunks';

const para = (n: number) => `Paragraph ${n} ${'word '.repeat(30)}`.trim();

describe('markdownChunks', () => {
  it('leaves a short text whole', () => {
    expect(markdownChunks('# Title\n\nsome *text*')).toEqual(['# Title\n\nsome *text*']);
  });

  it('cuts at blank lines, keeps every character, and keeps earlier pieces while the text grows', () => {
    const text = Array.from({ length: 200 }, (_, i) => para(i)).join('\n\n');
    const chunks = markdownChunks(text, 1_000);
    expect(chunks.length).toBeGreaterThan(10);
    expect(chunks.join('\n')).toBe(text);
    const grown = markdownChunks(`${text}\n\nmore streamed words`, 1_000);
    expect(grown.slice(0, chunks.length - 1)).toEqual(chunks.slice(0, -1));
  });

  it('closes a long code fence at a cut and opens it again with its info string', () => {
    const code = Array.from({ length: 400 }, (_, i) => `line ${i} = value;`).join('\n');
    const text = `Before\n\n\`\`\`ts\n${code}\n\`\`\`\n\nAfter`;
    const chunks = markdownChunks(text, 1_000);
    expect(chunks.length).toBeGreaterThan(3);
    for (const c of chunks.slice(1, -1)) {
      expect(c.startsWith('```ts\n')).toBe(true);
      expect(c.endsWith('\n```')).toBe(true);
    }
    // Every code line is in exactly one piece, in order.
    const codeLines = chunks.flatMap((c) => c.split('\n').filter((l) => l.startsWith('line ')));
    expect(codeLines).toEqual(code.split('\n'));
    expect(chunks[0]!.startsWith('Before\n\n```ts')).toBe(true);
    expect(chunks.at(-1)).toMatch(/```\n\nAfter$/);
  });

  it('a closing fence must match the opening one: "~~~" does not close "```"', () => {
    const text = `\`\`\`\n~~~\n${'x\n'.repeat(600)}\`\`\`\n\nend`;
    const chunks = markdownChunks(text, 500);
    expect(chunks.slice(1, -1).every((c) => c.startsWith('```\n'))).toBe(true);
  });

  it('cuts inside a single enormous line', () => {
    const chunks = markdownChunks('a'.repeat(100_000), 8_000);
    expect(chunks.every((c) => c.length <= 32_000)).toBe(true);
    expect(chunks.join('')).toBe('a'.repeat(100_000));
  });
});
