// The grid layouts the windows can take, as the radio items of a menu: free, automatic, and the
// fixed presets. Choosing one lays the windows out at once.
import { DropdownMenuRadioGroup, DropdownMenuRadioItem } from '../../../components/ui/dropdown-menu';
import { applyGrid } from '../openTodoWindow';
import { GRID_PRESETS, type GridChoice } from '../../../entities/windows';

export const gridLabel = (g: GridChoice) => (g === null ? 'Free' : g === 'auto' ? 'Auto' : `${g.cols}×${g.rows}`);
const gridValue = (g: GridChoice) => (g === null ? 'free' : g === 'auto' ? 'auto' : `${g.cols}x${g.rows}`);
const gridFromValue = (v: string): GridChoice => (v === 'free' ? null : v === 'auto' ? 'auto' : { cols: Number(v[0]), rows: Number(v[2]) });

export function GridChoices({ grid }: { grid: GridChoice }) {
  return (
    <DropdownMenuRadioGroup value={gridValue(grid)} onValueChange={(v) => applyGrid(gridFromValue(v))}>
      {[null, 'auto' as const, ...GRID_PRESETS].map((g) => (
        <DropdownMenuRadioItem key={gridValue(g)} value={gridValue(g)}>
          {gridLabel(g)}
        </DropdownMenuRadioItem>
      ))}
    </DropdownMenuRadioGroup>
  );
}
