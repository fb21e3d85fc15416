// Each board item's weight in units of card height, for the column packing.
import type { Todo, Wait } from '../../../lib/api/router';

const LONG_TEXT = 45;

// A todo's title: a proposal's is the first line of its content.
export function todoTitle(todo: Todo): string {
  const text = todo.content ?? '';
  if (todo.status === 'PROPOSED') return text.split('\n', 1)[0]!.replace(/^#+\s*/, '').trim();
  return text.trim();
}

const lines = (text: string) => (text.length > LONG_TEXT ? 2 : 1);

export function groupWeight(opts: { surfaces: number; hitRows: number; rowsHidden: boolean; shown: readonly Todo[] }): number {
  let w = 2 + 7 * opts.surfaces + opts.hitRows + (opts.rowsHidden ? 1 : 0);
  for (const t of opts.shown) w += lines(todoTitle(t));
  return w;
}

export const waitText = (w: Wait) => w.message || w.expr || '';

export function scheduledWeight(waits: readonly Wait[]): number {
  return waits.reduce((sum, w) => sum + lines(waitText(w)), 1);
}

export const BOARD_CARD_WEIGHT = 8;
export const NEW_GROUP_WEIGHT = 2;

// The masthead: the brand (5 rows with one, else a line saying there is none), the set-up row,
// and a row of device tiles when machines are online.
export function mastheadWeight(opts: { brand: boolean; deviceTiles: boolean }): number {
  return (opts.brand ? 5 : 1) + 2 + (opts.deviceTiles ? 1 : 0);
}

export type ChromeCardId = 'voice' | 'files' | 'vault';
export const CHROME_WEIGHTS: Record<ChromeCardId, number> = { voice: 6, files: 8, vault: 8 };
export const isChromeCard = (id: unknown): id is ChromeCardId => id === 'voice' || id === 'files' || id === 'vault';
