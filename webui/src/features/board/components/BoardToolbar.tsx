// The board's toolbar: the search's heading, and the wall's options (reordering the cards, the
// masthead, the wall card, the emergency stop), or the bar that ends reordering. The time map
// has a head row of its own, which takes the options (BoardOptions) instead of a row above it.
import type { ReactNode } from 'react';
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '../../../components/ui/dropdown-menu';
import { isChromeCard } from '../logic/weights';
import { useUiStore } from '../../../entities/board';

export interface BoardOptionsProps {
  readOnly: boolean;
  reordering: boolean;
  setReordering(on: boolean): void;
  // Reordering is offered in the board view of an unfiltered board.
  reorderOffered: boolean;
  offerStop: boolean;
  openStop(): void;
}

function WallOptions({ reorderOffered, setReordering, offerStop, openStop }: Omit<BoardOptionsProps, 'readOnly' | 'reordering'>) {
  const { mastheadOpen, openWallCard, setUi } = useUiStore();
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" className="small">
          Wall options
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuItem disabled={!reorderOffered} onSelect={() => setReordering(true)}>
          Reorder cards
        </DropdownMenuItem>
        <DropdownMenuSeparator />
        <DropdownMenuCheckboxItem checked={mastheadOpen} onCheckedChange={(on) => setUi({ mastheadOpen: on === true })}>
          Show masthead
        </DropdownMenuCheckboxItem>
        <DropdownMenuLabel>Wall card</DropdownMenuLabel>
        <DropdownMenuRadioGroup value={isChromeCard(openWallCard) ? openWallCard : 'resources'} onValueChange={(v) => setUi({ openWallCard: v })}>
          <DropdownMenuRadioItem value="resources">Machines only</DropdownMenuRadioItem>
          <DropdownMenuRadioItem value="voice">Voice</DropdownMenuRadioItem>
          <DropdownMenuRadioItem value="files">Files</DropdownMenuRadioItem>
          <DropdownMenuRadioItem value="vault">Vault</DropdownMenuRadioItem>
        </DropdownMenuRadioGroup>
        {offerStop ? (
          <DropdownMenuItem className="danger-item" onSelect={openStop}>
            The big red button
          </DropdownMenuItem>
        ) : null}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export function BoardOptions({ readOnly, reordering, setReordering, ...options }: BoardOptionsProps) {
  if (reordering) {
    return (
      <div className="reorder-bar" role="status">
        Drag group cards to reorder them
        <button type="button" className="small primary" onClick={() => setReordering(false)}>
          Done
        </button>
      </div>
    );
  }
  return readOnly ? null : <WallOptions setReordering={setReordering} {...options} />;
}

// Over the cards as wide as their columns (`maxWidth`), over the list as wide as the list.
export function BoardToolbar({ maxWidth, searching, children }: { maxWidth?: number; searching: boolean; children: ReactNode }) {
  return (
    <div className="board-toolbar" style={{ maxWidth }}>
      {searching ? <h2 className="board-section">Conversations · this project</h2> : <span />}
      {children}
    </div>
  );
}
