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
}

// `free` is the width the board leaves the dock (the board's, less what preview windows take).
export function placeDock(free: number, inReservedCell = false): DockPlacement {
  const room = Math.max(0, free - 2 * SIDE_MARGIN);
  const bottom = inReservedCell ? DOCK_GAP_IN_CELL : DOCK_GAP;
  if (room < DOCK_MIN_WIDTH) return { width: DOCK_PILL_WIDTH, pill: true, bottom };
  return { width: Math.min(DOCK_MAX_WIDTH, room), pill: false, bottom };
}

export const dockClearance = (height: number) => height + DOCK_CLEARANCE_EXTRA;
