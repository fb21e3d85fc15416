// A card an agent placed on the board: its title and what it refers to; the user may remove it.
import type { BoardSurface } from '../../../lib/api/router';

export function SurfaceCard({ surface, readOnly, onRemove }: { surface: BoardSurface; readOnly: boolean; onRemove(id: string): void }) {
  const title = surface.title || surface.ref;
  return (
    <article className="board-card surface-card" aria-label={title}>
      <header className="surface-card-header">
        <h3>{title}</h3>
        {!readOnly ? (
          <button type="button" className="icon-button small" aria-label={`Remove card: ${title}`} onClick={() => onRemove(surface.id)}>
            ×
          </button>
        ) : null}
      </header>
      <p className="surface-card-ref">{surface.ref}</p>
    </article>
  );
}
