// What a floating window shows. The todo page and the composer are other modules: each registers
// how to draw its kind of window, and a window without a registered drawer shows its reference.
import type { ReactNode } from 'react';
import type { SurfaceRef } from '../../lib/surfaceRef';

export type WindowKind = 'todo' | 'new-todo' | 'connect' | 'stream' | 'show' | 'url';

export interface WindowContentProps {
  id: string;
  ref: SurfaceRef | null;
  viewId: string | null;
  title: string;
}

type Drawer = (props: WindowContentProps) => ReactNode;
const drawers = new Map<WindowKind, Drawer>();

export function registerWindowContent(kind: WindowKind, draw: Drawer): () => void {
  drawers.set(kind, draw);
  return () => {
    if (drawers.get(kind) === draw) drawers.delete(kind);
  };
}

function kindOf(p: WindowContentProps): WindowKind {
  return p.ref ? p.ref.kind : 'new-todo';
}

export function windowContent(p: WindowContentProps): ReactNode {
  const draw = drawers.get(kindOf(p));
  if (draw) return draw(p);
  return (
    <div className="floating-window-placeholder">
      <p className="muted">{p.ref ? p.ref.ref : 'New todo'}</p>
    </div>
  );
}
