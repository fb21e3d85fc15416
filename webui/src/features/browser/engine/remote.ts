// How values travel back to the agent: a copy when asked for and possible, else a handle.
import type { ObjectIds } from './ids';

export interface RemoteObject {
  type: string;
  value?: unknown;
  objectId?: string;
  subtype?: string;
  className?: string;
}

export function typeName(v: unknown): string {
  return v === null || Array.isArray(v) ? 'object' : typeof v;
}

const isNode = (v: unknown): v is Node => typeof Node !== 'undefined' && v instanceof Node;

// The copy of a value that survives JSON, or none.
function copyOf(v: unknown): { value: unknown } | null {
  if (v === null || v === undefined || typeof v === 'string' || typeof v === 'number' || typeof v === 'boolean') return { value: v };
  if (typeof v !== 'object' || isNode(v)) return null;
  try {
    const text = JSON.stringify(v);
    return text === undefined ? null : { value: JSON.parse(text) };
  } catch {
    return null;
  }
}

export function describe(v: unknown, byValue: boolean, objects: ObjectIds, group?: unknown): RemoteObject {
  const type = typeName(v);
  if (byValue) {
    const copy = copyOf(v);
    if (copy) return { type, value: copy.value };
  }
  const out: RemoteObject = { type, objectId: objects.add(v, group) };
  // Every DOM node is a node handle: clients look for the subtype to treat the document (and
  // text) as nodes too. Elements are named by their tag, other nodes by their interface.
  if (typeof Element !== 'undefined' && v instanceof Element) {
    out.subtype = 'node';
    out.className = v.tagName;
  } else if (isNode(v)) {
    out.subtype = 'node';
    out.className = v.constructor?.name || v.nodeName;
  }
  return out;
}

// The error's stack with its message in front: WebKit's stack holds only the frames, so the
// message would be lost (other engines' stacks begin with it already).
function descriptionOf(e: unknown): string {
  const err = e as { stack?: unknown; message?: unknown; name?: unknown } | null;
  if (!err || typeof err !== 'object') return String(e);
  const stack = typeof err.stack === 'string' ? err.stack : '';
  const message = typeof err.message === 'string' ? err.message : '';
  if (!message) return stack || String(e);
  const head = typeof err.name === 'string' && err.name ? `${err.name}: ${message}` : message;
  if (stack.includes(message)) return stack;
  return stack ? `${head}\n${stack}` : head;
}

export function exceptionResult(e: unknown) {
  const description = descriptionOf(e);
  return { exceptionDetails: { text: 'Uncaught', exception: { type: 'object', subtype: 'error', description } } };
}
