// Node ids and object ids handed to the agent. A page lives for hours while an agent keeps
// asking, so neither table may only grow: node entries of elements that left the document are
// swept, object entries go when the client releases them or, past a bound, oldest use first.

export const OBJECT_LIMIT = 10_000;
const SWEEP_FLOOR = 1_000;

// Elements, and the document when a client names it by its handle.
export interface NodeIds {
  idOf(el: Element | Document): number;
  element(id: unknown): Element;
  size(): number;
}

export function createNodeIds(): NodeIds {
  const ids = new WeakMap<Element | Document, number>();
  const elements = new Map<number, Element | Document>();
  let next = 1;
  let sweepAt = SWEEP_FLOOR;

  // Amortised: the table is walked only after it has doubled since the last walk.
  const sweep = () => {
    for (const [id, el] of elements) if (!el.isConnected) elements.delete(id);
    sweepAt = Math.max(SWEEP_FLOOR, elements.size * 2);
  };

  return {
    idOf(el) {
      let id = ids.get(el);
      if (id === undefined) {
        id = next++;
        ids.set(el, id);
      }
      // An element seen again after a sweep (moved out and back in) keeps its number.
      if (!elements.has(id)) {
        elements.set(id, el);
        if (elements.size > sweepAt) sweep();
      }
      return id;
    },
    element(id) {
      const el = elements.get(Number(id));
      if (!el || !el.isConnected) {
        if (el) elements.delete(Number(id));
        throw new Error(`No node with id ${id} (stale)`);
      }
      // The document answers the element methods the engine uses on it (querySelector).
      return el as Element;
    },
    size: () => elements.size,
  };
}

export interface ObjectIds {
  add(value: unknown, group?: unknown): string;
  value(id: unknown): unknown;
  release(id: unknown): void;
  releaseGroup(group: unknown): void;
  size(): number;
}

export function createObjectIds(limit = OBJECT_LIMIT): ObjectIds {
  // Insertion order is use order: a lookup moves its entry to the end.
  const values = new Map<number, unknown>();
  const groups = new Map<string, Set<number>>();
  const groupOf = new Map<number, string>();
  let next = 1;

  const drop = (n: number) => {
    values.delete(n);
    const g = groupOf.get(n);
    if (g === undefined) return;
    groupOf.delete(n);
    const members = groups.get(g);
    members?.delete(n);
    if (members && members.size === 0) groups.delete(g);
  };

  return {
    add(value, group) {
      const n = next++;
      values.set(n, value);
      if (typeof group === 'string' && group) {
        groupOf.set(n, group);
        let members = groups.get(group);
        if (!members) groups.set(group, (members = new Set()));
        members.add(n);
      }
      while (values.size > limit) {
        const oldest = values.keys().next().value;
        if (oldest === undefined) break;
        drop(oldest);
      }
      return String(n);
    },
    value(id) {
      const n = Number(id);
      if (!values.has(n)) throw new Error(`No object with id ${id}`);
      const v = values.get(n);
      values.delete(n);
      values.set(n, v);
      return v;
    },
    release(id) {
      drop(Number(id));
    },
    releaseGroup(group) {
      for (const n of [...(groups.get(String(group)) ?? [])]) drop(n);
    },
    size: () => values.size,
  };
}
