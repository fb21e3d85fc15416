// What the agent placed in the todo's own space, drawn where the side panel would be: text as
// markdown (never as HTML), anything else as the data it is.
import { Markdown, SlicedPre } from '../../capabilities';

export function TodoSurface({ surface }: { surface: unknown }) {
  const s = surface as { type?: unknown; value?: unknown } | null;
  const text = typeof surface === 'string' ? surface : s?.type === 'markdown' && typeof s.value === 'string' ? s.value : null;
  return (
    <section className="todo-surface" aria-label="From the agent">
      <div className="todo-surface-body">{text !== null ? <Markdown text={text} /> : <SlicedPre className="todo-surface-data" text={JSON.stringify(s?.type === 'json' ? s.value : surface, null, 2) ?? ''} />}</div>
    </section>
  );
}
