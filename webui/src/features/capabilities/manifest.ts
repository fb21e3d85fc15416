// What agents may reach on this screen. The registries describe every place content can live;
// the manifest names the few an agent may use, and the dispatcher refuses everything else.

export type Verb = 'render' | 'clear' | 'get' | 'set';
export type Permission = 'allow' | 'ask';

export interface ManifestEntry {
  kind: 'surface' | 'control';
  id: string;
  verbs: Verb[];
  accepts: string;
  target: 'todoId' | 'blockId';
  permission: Permission;
  effect: string;
  hint?: string;
}

export const CHIP_FORMAT =
  'Content: a JSON array of items (or an object whose "items" is that array), each {title (required, one line), body?, systemMessage?, priority? ("high", "medium" or "low"), categories? (strings), note?}.';

export const MANIFEST: readonly ManifestEntry[] = [
  {
    kind: 'surface',
    id: 'chat.panel',
    verbs: ['render', 'clear'],
    accepts: 'markdown',
    target: 'todoId',
    permission: 'allow',
    effect: 'Shows content in a resizable side panel beside the chat (one per todo).',
    hint: 'Use for persistent reference/detail the user keeps glancing at while the conversation continues. Target = todoId.',
  },
  {
    kind: 'surface',
    id: 'chat.prompt',
    verbs: ['render', 'clear'],
    accepts: 'json',
    target: 'todoId',
    permission: 'allow',
    effect: 'Shows actionable suggestion chips under the chat input; each chip starts an on-the-fly TODO for the user.',
    hint: `${CHIP_FORMAT} Render replaces the whole set; clear removes it. Chips only show while you are idle.`,
  },
  {
    kind: 'control',
    id: 'todo.open',
    verbs: ['get', 'set'],
    accepts: 'boolean',
    target: 'todoId',
    permission: 'allow',
    effect: 'Opens/closes a todo overlay; purely navigational, no domain side effect.',
  },
  {
    kind: 'control',
    id: 'todo.status',
    verbs: ['get', 'set'],
    accepts: 'TodoStatus',
    target: 'todoId',
    permission: 'ask',
    effect: 'Changes the todo lifecycle (e.g. marks DONE/READY); may trigger downstream automation and is user-visible.',
  },
  {
    kind: 'control',
    id: 'block.focus',
    verbs: ['get', 'set'],
    accepts: 'blockId',
    target: 'blockId',
    permission: 'allow',
    effect: 'Highlights/scrolls to a block; purely visual.',
  },
];

export type SurfacePlace = 'chat' | 'window' | 'global' | 'device-grid';

export interface SurfaceDescriptor {
  id: string;
  place: SurfacePlace;
  kind: 'inline' | 'panel' | 'floating' | 'overlay' | 'route' | 'tile';
  accepts: string[];
  geometry: string;
  // Panel width limits, where the surface is a resizable panel.
  width?: { min: number; max: number; initial: number };
}

export const SURFACE_REGISTRY: readonly SurfaceDescriptor[] = [
  { id: 'chat.block', place: 'chat', kind: 'inline', accepts: ['html', 'markdown', 'component'], geometry: 'auto size, inline' },
  {
    id: 'chat.panel',
    place: 'chat',
    kind: 'panel',
    accepts: ['html', 'markdown', 'component', 'todo-ref'],
    geometry: 'resizable, right side',
    width: { min: 280, max: 600, initial: 360 },
  },
  { id: 'chat.prompt', place: 'chat', kind: 'inline', accepts: ['json'], geometry: 'auto, inline' },
  { id: 'window', place: 'window', kind: 'floating', accepts: ['todo-ref'], geometry: 'tiled, free position; size and position settable' },
  { id: 'chat.popup', place: 'global', kind: 'overlay', accepts: [], geometry: 'fixed, centre' },
  { id: 'route', place: 'global', kind: 'route', accepts: ['route-ref'], geometry: 'fixed, full screen' },
  { id: 'device-grid.tile', place: 'device-grid', kind: 'tile', accepts: [], geometry: 'fixed, grid cell' },
];

export interface ControlDescriptor {
  id: string;
  place: 'workspace' | 'dashboard' | 'window' | 'chat' | 'global';
  target: 'todoId' | 'blockId' | 'windowId' | 'none';
  permission: Permission;
}

export const CONTROL_REGISTRY: readonly ControlDescriptor[] = [
  { id: 'todo.open', place: 'workspace', target: 'todoId', permission: 'allow' },
  { id: 'todo.status', place: 'dashboard', target: 'todoId', permission: 'ask' },
  { id: 'window.position', place: 'window', target: 'windowId', permission: 'allow' },
  { id: 'window.grid', place: 'window', target: 'none', permission: 'allow' },
  { id: 'block.focus', place: 'chat', target: 'blockId', permission: 'allow' },
  { id: 'modal.open', place: 'global', target: 'none', permission: 'allow' },
];

// An id is reachable by an agent only when both the registry and the manifest name it.
export function admittedSurface(id: unknown): SurfaceDescriptor | null {
  if (typeof id !== 'string') return null;
  const m = MANIFEST.find((e) => e.kind === 'surface' && e.id === id);
  return m ? (SURFACE_REGISTRY.find((s) => s.id === id) ?? null) : null;
}

export function admittedControl(id: unknown): (ControlDescriptor & { manifest: ManifestEntry }) | null {
  if (typeof id !== 'string') return null;
  const m = MANIFEST.find((e) => e.kind === 'control' && e.id === id);
  const c = m ? CONTROL_REGISTRY.find((x) => x.id === id) : undefined;
  return c && m ? { ...c, manifest: m } : null;
}
