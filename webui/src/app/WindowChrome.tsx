// The window chrome of the desktop shell, drawn by the page because the window has no system
// decorations: a drag strip with a title slot, the three window buttons, eight resize borders
// and, while not maximized, a frame line. On macOS only the strip.
import { useEffect, useState, type MouseEvent } from 'react';
import { createLogger } from '../lib/logger';
import { listen } from '../lib/desktop/ipc';
import type { NativeResizeDirection } from '../lib/desktop/ipc';
import { isDesktop } from '../lib/desktop/setting';
import { isMacOs, windowControls } from '../lib/desktop/window';

const log = createLogger('window-chrome');
export const TITLE_SLOT_ID = 'window-title-slot';
export const CHROME_CLASS = 'desktop-chrome';

const BORDERS: { dir: NativeResizeDirection; cls: string }[] = [
  { dir: 'North', cls: 'n' },
  { dir: 'South', cls: 's' },
  { dir: 'West', cls: 'w' },
  { dir: 'East', cls: 'e' },
  { dir: 'NorthWest', cls: 'nw' },
  { dir: 'NorthEast', cls: 'ne' },
  { dir: 'SouthWest', cls: 'sw' },
  { dir: 'SouthEast', cls: 'se' },
];

const report = (what: string) => (e: unknown) => log.error(`${what} failed:`, e);

// A mouse event, not a pointer event: only mousedown counts the clicks of a double click. The
// strip carries no drag-region attribute: the page global would then act on the same press as
// well, and a double click would toggle maximize twice.
function onStripMouseDown(e: MouseEvent<HTMLDivElement>) {
  // Only the strip itself: the title slot's content and the buttons keep their own presses.
  if (e.button !== 0 || e.target !== e.currentTarget) return;
  if (e.detail >= 2) void windowControls.toggleMaximize().catch(report('toggle maximize'));
  else void windowControls.startDragging().catch(report('start dragging'));
}

function useMaximized(active: boolean): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    if (!active) return;
    let gone = false;
    let unlisten: (() => void) | null = null;
    const read = () =>
      windowControls
        .isMaximized()
        .then((m) => !gone && setMaximized(m))
        .catch(report('is maximized'));
    void read();
    void listen('window://resize', () => void read())
      .then((fn) => (gone ? fn() : (unlisten = fn)))
      .catch(report('listen to resize'));
    return () => {
      gone = true;
      unlisten?.();
    };
  }, [active]);
  return maximized;
}

const Glyph = ({ d }: { d: string }) => (
  <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
    <path d={d} stroke="currentColor" strokeWidth="1" fill="none" />
  </svg>
);

export function WindowChrome() {
  const desktop = isDesktop();
  const full = desktop && !isMacOs();
  const maximized = useMaximized(full);
  useEffect(() => {
    if (!desktop) return;
    document.documentElement.classList.add(CHROME_CLASS);
    return () => document.documentElement.classList.remove(CHROME_CLASS);
  }, [desktop]);
  if (!desktop) return null;
  return (
    <>
      <div className="window-drag-strip" onMouseDown={onStripMouseDown} />
      <div className="window-title-slot" id={TITLE_SLOT_ID} />
      {full ? (
        <>
          <div className="window-buttons">
            <button type="button" className="window-button" aria-label="Minimize" title="Minimize" onClick={() => void windowControls.minimize().catch(report('minimize'))}>
              <Glyph d="M1 5.5h8" />
            </button>
            <button type="button" className="window-button" aria-label="Maximize" title="Maximize" onClick={() => void windowControls.toggleMaximize().catch(report('toggle maximize'))}>
              <Glyph d={maximized ? 'M1.5 3.5h5v5h-5z M3.5 3.5v-2h5v5h-2' : 'M1.5 1.5h7v7h-7z'} />
            </button>
            <button type="button" className="window-button window-button-close" aria-label="Close" title="Close" onClick={() => void windowControls.close().catch(report('close'))}>
              <Glyph d="M1.5 1.5l7 7M8.5 1.5l-7 7" />
            </button>
          </div>
          {BORDERS.map(({ dir, cls }) => (
            <div
              key={dir}
              className={`window-resize window-resize-${cls}`}
              data-direction={dir}
              aria-hidden="true"
              onPointerDown={(e) => {
                if (e.button === 0) void windowControls.startResizeDragging(dir).catch(report('resize'));
              }}
            />
          ))}
          {maximized ? null : <div className="window-frame" aria-hidden="true" data-testid="window-frame" />}
        </>
      ) : null}
    </>
  );
}
