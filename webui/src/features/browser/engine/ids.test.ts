import { describe, expect, it } from 'vitest';
import { createNodeIds, createObjectIds } from './ids';

describe('node ids', () => {
  it('keeps one number per element and calls a removed element stale', () => {
    const ids = createNodeIds();
    const el = document.body.appendChild(document.createElement('p'));
    const id = ids.idOf(el);
    expect(ids.idOf(el)).toBe(id);
    expect(ids.element(id)).toBe(el);
    el.remove();
    expect(() => ids.element(id)).toThrow(`No node with id ${id} (stale)`);
    expect(() => ids.element(999)).toThrow('No node with id 999 (stale)');
    // Back in the document it is the same node under the same number.
    document.body.appendChild(el);
    expect(ids.idOf(el)).toBe(id);
    expect(ids.element(id)).toBe(el);
    el.remove();
  });

  it('forgets elements that left the document instead of growing with every page change', () => {
    const ids = createNodeIds();
    const kept = document.body.appendChild(document.createElement('main'));
    const keptId = ids.idOf(kept);
    for (let round = 0; round < 50; round++) {
      const batch = Array.from({ length: 200 }, () => document.body.appendChild(document.createElement('div')));
      batch.forEach((el) => ids.idOf(el));
      batch.forEach((el) => el.remove());
    }
    // 10,000 elements passed through; only the live ones and the last unswept batches remain.
    expect(ids.size()).toBeLessThan(2_500);
    expect(ids.element(keptId)).toBe(kept);
    kept.remove();
  });
});

describe('object ids', () => {
  it('hands out a new id per value and releases what the client releases', () => {
    const objects = createObjectIds();
    const v = { a: 1 };
    const a = objects.add(v);
    const b = objects.add(v, 'console');
    const c = objects.add(2, 'console');
    expect(new Set([a, b, c]).size).toBe(3);
    expect(objects.value(a)).toBe(v);
    objects.release(a);
    expect(() => objects.value(a)).toThrow(`No object with id ${a}`);
    objects.releaseGroup('console');
    expect(() => objects.value(b)).toThrow(`No object with id ${b}`);
    expect(() => objects.value(c)).toThrow(`No object with id ${c}`);
    expect(objects.size()).toBe(0);
  });

  it('stays within its bound, dropping the least recently used', () => {
    const objects = createObjectIds(3);
    const first = objects.add('first');
    const second = objects.add('second');
    objects.add('third');
    objects.value(first);
    objects.add('fourth');
    expect(objects.size()).toBe(3);
    expect(objects.value(first)).toBe('first');
    expect(() => objects.value(second)).toThrow(`No object with id ${second}`);
  });
});
