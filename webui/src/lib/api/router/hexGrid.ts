import { input, t } from './procedure';

export interface HexTile {
  q: number;
  r: number;
  label?: string;
  color?: string;
}

export const hexGridRouter = t.router({
  listTiles: t.procedure.input(input<{ gridId: string }>()).query(() => [] as HexTile[]),
  updateTile: t.procedure.input(input<{ gridId: string; q: number; r: number; label?: string; color?: string }>()).mutation(() => ({}) as HexTile),
  listGrids: t.procedure.input(input<{ projectId: string }>()).query(() => [] as unknown[]),
});
