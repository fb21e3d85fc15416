import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, renderHook, waitFor } from '@testing-library/react';
import type { FileChange } from '../../../lib/api/router';
import { lineCounts } from '../logic/panel';
import { useChangedFiles } from './ChangesView';

afterEach(cleanup);

const lines = (n: number, tag: string) => Array.from({ length: n }, (_, i) => `${tag} ${i}: export const value${i} = compute(${i});`).join('\n');
const change = (i: number, before: string, after: string) => ({ path: `src/m${i}.ts`, originalContent: before, modifiedContent: after, blockId: null, edgeId: null }) as FileChange;

describe('changed files', () => {
  it('many large files, counted a budget at a time, all end with the counts each has alone; unchanged files are left out', async () => {
    const changes = [
      ...Array.from({ length: 30 }, (_, i) => change(i, lines(3_000, 'old'), i % 2 ? lines(3_000, `new${i}`) : lines(3_000, 'old').replace(': export', ': export /* edited */'))),
      change(99, 'same', 'same'),
    ];
    const refreshed = {};
    const { result } = renderHook(() => useChangedFiles(changes, refreshed));
    expect(result.current).toHaveLength(30);
    await waitFor(() => expect(result.current.every((f) => f.added !== null)).toBe(true), { timeout: 30_000 });
    for (const f of result.current) expect({ added: f.added, removed: f.removed }).toEqual(lineCounts(f.change.originalContent, f.change.modifiedContent));
  });

  it('a file read again from disk is counted again', async () => {
    const changes = [change(1, 'a\nb', 'a\nc')];
    const { result, rerender } = renderHook(({ refreshed }) => useChangedFiles(changes, refreshed), { initialProps: { refreshed: {} as Record<string, string> } });
    expect(result.current[0]).toMatchObject({ added: 1, removed: 1 });
    rerender({ refreshed: { 'src/m1.ts': 'a\nb\nc\nd' } });
    await waitFor(() => expect(result.current[0]).toMatchObject({ added: 2, removed: 0 }));
  });
});
