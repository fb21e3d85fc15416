// Page-level answers read from the live window: history as back/stay/forward, and layout.
import type { PageWindow } from './window';

export function navigationHistory(win: PageWindow) {
  const entries = [];
  if (win.history.length > 1) entries.push({ id: -1, url: '', title: '' });
  entries.push({ id: 0, url: win.location.href, title: win.document.title });
  entries.push({ id: 1, url: '', title: '' });
  return { currentIndex: entries.length - 2, entries };
}

export function layoutMetrics(win: PageWindow) {
  const root = win.document.documentElement;
  const content = { x: 0, y: 0, width: root.scrollWidth, height: root.scrollHeight };
  const pageX = win.scrollX;
  const pageY = win.scrollY;
  const layout = { pageX, pageY, clientWidth: root.clientWidth, clientHeight: root.clientHeight };
  const visual = { offsetX: 0, offsetY: 0, ...layout, scale: 1, zoom: 1 };
  return {
    contentSize: content,
    cssContentSize: { ...content },
    layoutViewport: layout,
    cssLayoutViewport: { ...layout },
    visualViewport: visual,
    cssVisualViewport: { ...visual },
  };
}
