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
  if (!clip) return { full: params.captureBeyondViewport === true };
  const { x, y, width, height } = clip;
  const inView =
    viewport !== null &&
    [x, y, width, height].every((n) => typeof n === 'number' && Number.isFinite(n)) &&
    x >= viewport.pageX &&
    y >= viewport.pageY &&
    x + width <= viewport.pageX + viewport.clientWidth &&
    y + height <= viewport.pageY + viewport.clientHeight;
  if (!inView) return { full: true, clip };
  return { full: false, clip: { ...clip, x: x - viewport.pageX, y: y - viewport.pageY } };
}

function present(params: CdpParams, key: string): Record<string, unknown> {
  return params[key] === undefined ? {} : { [key]: params[key] };
}

// `layout` reads the page's viewport (asked only when a clip needs it).
export async function captureScreenshot(id: string, params: CdpParams, layout: () => Promise<Viewport>): Promise<{ data: unknown }> {
  const viewport = clipOf(params.clip) ? await layout() : null;
  try {
    const data = await invoke('browser_snapshot', { id, ...present(params, 'format'), ...present(params, 'quality'), ...captureArgs(params, viewport) });
    return { data };
  } catch (e) {
    throw asError(e);
  }
}
