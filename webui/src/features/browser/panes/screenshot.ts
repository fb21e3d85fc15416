// "Page.captureScreenshot" on a pane: the native side captures what the pane shows or the whole
// document, and cuts the clip out of it. A clip is in the document's coordinates, as the protocol
// gives it: one that lies in the viewport is cut from what the pane shows, any other from the
// whole document.
import { invoke } from '../../../lib/desktop/ipc';
import { asError } from './errors';
import type { CdpParams } from './types';

export interface Viewport {
  pageX: number;
  pageY: number;
  clientWidth: number;
  clientHeight: number;
}

// The page's layout as the in-page engine tells it.
export interface Layout {
  viewport: Viewport;
  content: { width: number; height: number };
}

// A whole document is drawn at once before any part of it is cut out: a page that makes itself
// endless must not take the application's memory with it.
const MAX_SIDE = 16_384;
const MAX_PIXELS = 64 * 1024 * 1024;

interface Clip {
  x: number;
  y: number;
  width: number;
  height: number;
  scale?: number;
}

function clipOf(value: unknown): Clip | undefined {
  if (!value || typeof value !== 'object') return undefined;
  return value as Clip;
}

// What the native capture is asked for: a region of the page and, where a clip was asked for,
// the clip in that region's coordinates. A clip that is not numbers goes on as it came, for the
// native side to refuse.
export function captureArgs(params: CdpParams, viewport: Viewport | null): Record<string, unknown> {
  const clip = clipOf(params.clip);
  if (!clip) return params.captureBeyondViewport === true ? { full: true } : {};
  const { x, y, width, height } = clip;
  const inView =
    viewport !== null &&
    [x, y, width, height].every((n) => typeof n === 'number' && Number.isFinite(n)) &&
    x >= viewport.pageX &&
    y >= viewport.pageY &&
    x + width <= viewport.pageX + viewport.clientWidth &&
    y + height <= viewport.pageY + viewport.clientHeight;
  if (!inView) return { full: true, clip };
  return { clip: { ...clip, x: x - viewport.pageX, y: y - viewport.pageY } };
}

function present(params: CdpParams, key: string): Record<string, unknown> {
  return params[key] === undefined ? {} : { [key]: params[key] };
}

function checkDocumentSize({ width, height }: Layout['content']): void {
  if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS) {
    throw new Error(`Page.captureScreenshot: the document (${width} x ${height}) is too large to capture whole; capture a clip of it in view`);
  }
}

// `layout` reads the page's layout (asked only when a clip or the whole document needs it).
export async function captureScreenshot(id: string, params: CdpParams, layout: () => Promise<Layout>): Promise<{ data: unknown }> {
  const wantsLayout = clipOf(params.clip) !== undefined || params.captureBeyondViewport === true;
  const page = wantsLayout ? await layout() : null;
  const args = captureArgs(params, page?.viewport ?? null);
  if (args.full && page) checkDocumentSize(page.content);
  try {
    const data = await invoke('browser_snapshot', { id, ...present(params, 'format'), ...present(params, 'quality'), ...args });
    return { data };
  } catch (e) {
    throw asError(e);
  }
}
