// The agent's side panel beside a todo's chat: what the agent rendered into "chat.panel", in a
// panel the user can resize (280 to 600 pixels) or close.
import { useMemo, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { SURFACE_REGISTRY } from '../manifest';
import { setPanel, usePanelContent } from '../../../entities/surfaces';
import { Markdown, SlicedPre } from './Markdown';

const LIMITS = SURFACE_REGISTRY.find((s) => s.id === 'chat.panel')!.width!;
const STEP = 20;
const clampWidth = (w: number) => Math.min(LIMITS.max, Math.max(LIMITS.min, Math.round(w)));

export function ChatPanelSurface({ todoId }: { todoId: string }) {
  const content = usePanelContent(todoId);
  const [width, setWidth] = useState<number>(LIMITS.initial);
  // Once per value, not on every resize step.
  const data = useMemo(() => (content && content.type !== 'markdown' ? (JSON.stringify(content.value, null, 2) ?? '') : ''), [content]);
  if (!content) return null;
  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    e.preventDefault();
    const startX = e.clientX;
    const startW = width;
    const move = (ev: globalThis.PointerEvent) => setWidth(clampWidth(startW + startX - ev.clientX));
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };
  const onKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === 'ArrowLeft') setWidth((w) => clampWidth(w + STEP));
    else if (e.key === 'ArrowRight') setWidth((w) => clampWidth(w - STEP));
    else return;
    e.preventDefault();
  };
  return (
    <aside className="agent-panel" aria-label="Agent panel" style={{ width }}>
      <div
        className="agent-panel-resize"
        role="separator"
        aria-orientation="vertical"
        aria-label="Resize agent panel"
        aria-valuemin={LIMITS.min}
        aria-valuemax={LIMITS.max}
        aria-valuenow={width}
        tabIndex={0}
        onPointerDown={onPointerDown}
        onKeyDown={onKey}
      />
      <header className="agent-panel-head">
        <h2>From the agent</h2>
        <button type="button" className="icon-button" aria-label="Close agent panel" onClick={() => setPanel(todoId, null)}>
          ×
        </button>
      </header>
      <div className="agent-panel-body">
        {content.type === 'markdown' ? <Markdown text={content.value} /> : <SlicedPre className="agent-panel-json" text={data} />}
      </div>
    </aside>
  );
}
