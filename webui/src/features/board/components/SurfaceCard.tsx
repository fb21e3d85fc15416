// A card an agent placed on the board: its title and what it refers to. "Open" shows what the
// card names: a web address in the browser, anything else in a floating window (a todo's chat,
// a device's sign-in); the user may remove the card.
import { memo } from 'react';
import type { BoardSurface } from '../../../lib/api/router';
import { parseSurfaceRef } from '../../../lib/surfaceRef';
import { openTodoWindow } from '../../windows';
import { openLink } from '../../../entities/workspace';

export const SurfaceCard = memo(function SurfaceCard({ surface, readOnly, projectId = null, onRemove }: { surface: BoardSurface; readOnly: boolean; projectId?: string | null; onRemove(id: string): void }) {
  const title = surface.title || surface.ref;
  const ref = parseSurfaceRef(surface.ref);
  const open = () => {
    if (!ref) return;
    if (ref.kind === 'url') openLink(ref.url);
    else openTodoWindow(ref.ref, { viewId: projectId, title: surface.title ?? '' });
  };
  return (
    <article className="board-card surface-card" aria-label={title}>
      <header className="surface-card-header">
        <h3>{title}</h3>
        {ref && !readOnly ? (
          <button type="button" className="small" aria-label={`Open ${title}`} onClick={open}>
            Open
          </button>
        ) : null}
        {!readOnly ? (
          <button type="button" className="icon-button small" aria-label={`Remove card: ${title}`} onClick={() => onRemove(surface.id)}>
            ×
          </button>
        ) : null}
      </header>
      <p className="surface-card-ref">{surface.ref}</p>
    </article>
  );
});
