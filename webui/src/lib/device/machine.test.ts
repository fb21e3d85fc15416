import { describe, expect, it } from 'vitest';
import { renderHook } from '@testing-library/react';
import { machineKey, machineOfKey, useMachineIdentity, type Machine } from './machine';

describe('machine names', () => {
  it.each<[string, Machine]>([
    ['a bridge device', { kind: 'bridge', id: 'dev-1' }],
    ['an edge', { kind: 'edge', id: 'dev-1' }],
    ['an id with colons', { kind: 'edge', id: 'a:b:c' }],
  ])('names %s by kind and id, and back', (_name, m) => {
    expect(machineOfKey(machineKey(m))).toEqual(m);
  });

  it('tells a device from an edge of the same id', () => {
    expect(machineKey({ kind: 'bridge', id: 'x' })).not.toBe(machineKey({ kind: 'edge', id: 'x' }));
  });

  it.each(['', 'bridge', 'bridge:', 'laptop:x', ':x'])('finds no machine in %j', (key) => {
    expect(machineOfKey(key)).toBeNull();
  });
});

describe('useMachineIdentity', () => {
  it('keeps one object while kind and id stay, whatever else the reports change', () => {
    const first = { kind: 'bridge' as const, id: 'd', name: 'Laptop', online: true };
    const { result, rerender } = renderHook(({ m }) => useMachineIdentity(m), { initialProps: { m: first } });
    const held = result.current;
    expect(held).toEqual({ kind: 'bridge', id: 'd' });
    rerender({ m: { ...first, name: 'Renamed', online: false } });
    expect(result.current).toBe(held);
    rerender({ m: { ...first, kind: 'edge' as never } });
    expect(result.current).toEqual({ kind: 'edge', id: 'd' });
    rerender({ m: { ...first, id: 'e' } });
    expect(result.current).toEqual({ kind: 'bridge', id: 'e' });
  });
});
