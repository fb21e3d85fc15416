// Which components React rendered in each commit under a <Profiler>, by name: a fiber that began
// work after the commit's render started and carries React's "performed work" flag ran its
// render function (a bailed-out fiber begins work without it). Needs React's development build,
// which times every fiber it begins.
import { Profiler, type ProfilerOnRenderCallback, type ReactNode } from 'react';

interface Fiber {
  type: unknown;
  flags: number;
  actualStartTime?: number;
  child: Fiber | null;
  sibling: Fiber | null;
  stateNode: unknown;
  memoizedProps: unknown;
  return: Fiber | null;
}

const PERFORMED_WORK = 1;

function nameOf(type: unknown): string | undefined {
  if (typeof type === 'function') return (type as { displayName?: string }).displayName ?? type.name;
  return undefined;
}

export interface RenderCounter {
  // Renders per component name since the last reset.
  counts(): Map<string, number>;
  // The props of each render of `name` since the last reset.
  props(name: string): unknown[];
  reset(): void;
  wrap(node: ReactNode): ReactNode;
}

export function renderCounter(): RenderCounter {
  const seen = new Map<string, unknown[]>();
  // React's root: its `current` is the tree just committed when the Profiler reports.
  let root: { current: Fiber } | null = null;
  const walk = (fiber: Fiber | null, since: number) => {
    for (let f = fiber; f; f = f.sibling) {
      const name = nameOf(f.type);
      if (name && (f.flags & PERFORMED_WORK) !== 0 && (f.actualStartTime ?? -1) >= since) {
        const list = seen.get(name) ?? [];
        list.push(f.memoizedProps);
        seen.set(name, list);
      }
      walk(f.child, since);
    }
  };
  const onRender: ProfilerOnRenderCallback = (_id, _phase, _actual, _base, startTime) => {
    if (root) walk(root.current.child, startTime);
  };
  return {
    counts: () => new Map([...seen].map(([k, v]) => [k, v.length])),
    props: (name) => seen.get(name) ?? [],
    reset: () => seen.clear(),
    wrap: (node) => (
      <Profiler id="counted" onRender={onRender}>
        <span
          hidden
          ref={(el) => {
            if (!el || root) return;
            const key = Object.keys(el).find((k) => k.startsWith('__reactFiber$'));
            let f = key ? (el as unknown as Record<string, Fiber>)[key] : null;
            while (f?.return) f = f.return;
            root = f ? (f.stateNode as { current: Fiber }) : null;
          }}
        />
        {node}
      </Profiler>
    ),
  };
}
