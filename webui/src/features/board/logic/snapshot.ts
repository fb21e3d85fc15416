// The board's layout snapshot: the card heights of the last drawing, kept per user and project
// so the next load can draw a skeleton of the same shape before the data arrives.
import { readStorage, writeStorage } from '../../../lib/storage';
import { BOARD_LAYOUT_LAST_KEY } from '../../../entities/auth';

export const SHAPES = ['rows', 'host', 'browser', 'tiles', 'text', 'tree'] as const;
export type Shape = (typeof SHAPES)[number];
export type Height = number | [number, Shape];

export interface BoardSnapshot {
  width: number;
  maxWidth: number;
  columns: Height[][];
  band: Height[];
}

const MAX_HEIGHTS = 80;
const MAX_TEXT = 16_000;
const MAX_PX = 20_000;

export const snapshotKey = (userId: string, projectId: string) =>
  `board-layout:v1:${encodeURIComponent(userId)}:${encodeURIComponent(projectId)}`;

const isPx = (v: unknown): v is number => Number.isInteger(v) && (v as number) >= 1 && (v as number) <= MAX_PX;
const isHeight = (v: unknown): v is Height =>
  isPx(v) || (Array.isArray(v) && v.length === 2 && isPx(v[0]) && SHAPES.includes(v[1] as Shape));

export function parseSnapshot(text: string | null): BoardSnapshot | null {
  if (!text || text.length > MAX_TEXT) return null;
  let v: unknown;
  try {
    v = JSON.parse(text);
  } catch {
    return null;
  }
  const s = v as Partial<BoardSnapshot> | null;
  if (!s || !isPx(s.width) || !isPx(s.maxWidth) || !Array.isArray(s.columns) || !Array.isArray(s.band)) return null;
  if (!s.columns.every((c) => Array.isArray(c) && c.every(isHeight)) || !s.band.every(isHeight)) return null;
  const count = s.columns.reduce((n, c) => n + c.length, 0) + s.band.length;
  if (count > MAX_HEIGHTS) return null;
  return { width: s.width, maxWidth: s.maxWidth, columns: s.columns, band: s.band };
}

export function readSnapshot(userId: string, projectId: string): BoardSnapshot | null {
  return parseSnapshot(readStorage('local', snapshotKey(userId, projectId)));
}

// The last board drawn, when no project is known yet.
export function readLastSnapshot(): BoardSnapshot | null {
  try {
    const [userId, projectId] = JSON.parse(readStorage('local', BOARD_LAYOUT_LAST_KEY) ?? 'null') as [string, string];
    return typeof userId === 'string' && typeof projectId === 'string' ? readSnapshot(userId, projectId) : null;
  } catch {
    return null;
  }
}

// Writes only when the snapshot differs from the stored one; a snapshot too large to be read
// back is not kept at all.
export function writeSnapshot(userId: string, projectId: string, snap: BoardSnapshot): boolean {
  const text = JSON.stringify(snap);
  if (!parseSnapshot(text)) return false;
  const key = snapshotKey(userId, projectId);
  const last = JSON.stringify([userId, projectId]);
  if (readStorage('local', BOARD_LAYOUT_LAST_KEY) !== last) writeStorage('local', BOARD_LAYOUT_LAST_KEY, last);
  if (readStorage('local', key) === text) return false;
  writeStorage('local', key, text);
  return true;
}
