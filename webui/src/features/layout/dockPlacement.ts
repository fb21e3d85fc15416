// Where the prompt dock sits: at most 680 px wide, collapsed to a 176 px pill when even 360 px
// do not fit; 90 px above the board's bottom edge (12 px in a reserved grid cell).
export const DOCK_MAX_WIDTH = 680;
export const DOCK_MIN_WIDTH = 360;
export const DOCK_PILL_WIDTH = 176;
export const DOCK_GAP = 90;
export const DOCK_GAP_IN_CELL = 12;
export const DOCK_CLEARANCE_EXTRA = 24;
const SIDE_MARGIN = 24;

export interface DockPlacement {
  width: number;
  pill: boolean;
  bottom: number;
  // The dock's centre from the board's left edge; the board's middle when nothing is in the way.
  centre?: number;
}

// `free` is the width the board leaves the dock (the board's, less what preview windows take).
export function placeDock(free: number, inReservedCell = false): DockPlacement {
  const room = Math.max(0, free - 2 * SIDE_MARGIN);
  const bottom = inReservedCell ? DOCK_GAP_IN_CELL : DOCK_GAP;
  if (room < DOCK_MIN_WIDTH) return { width: DOCK_PILL_WIDTH, pill: true, bottom };
  return { width: Math.min(DOCK_MAX_WIDTH, room), pill: false, bottom };
}

export interface Span {
  left: number;
  right: number;
}

// The stretch of the board's width around its middle that no window in the dock's row covers
// (`windows` in the board's own coordinates, only those that reach down into that row).
export function freeSpan(boardWidth: number, windows: Span[]): Span {
  const middle = boardWidth / 2;
  let left = 0;
  let right = boardWidth;
  for (const w of windows) {
    if (w.right <= left || w.left >= right) continue;
    if (w.left <= middle && w.right >= middle) return { left: middle, right: middle };
    if (w.right <= middle) left = Math.max(left, w.right);
    else right = Math.min(right, w.left);
  }
  return { left, right };
}

// The dock placed in the free stretch: as wide as it allows, centred in it.
export function placeDockBetween(boardWidth: number, windows: Span[], inReservedCell = false): DockPlacement {
  if (windows.length === 0) return placeDock(boardWidth, inReservedCell);
  const span = freeSpan(boardWidth, windows);
  const place = placeDock(span.right - span.left, inReservedCell);
  return { ...place, centre: place.pill ? boardWidth / 2 : (span.left + span.right) / 2 };
}

export const dockClearance = (height: number) => height + DOCK_CLEARANCE_EXTRA;
