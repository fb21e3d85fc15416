import type { CSSProperties } from 'react';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../../components/ui/dropdown-menu';

// The frame's own menu, for hosts without a tool bar.
export function SnippetMenu({ style, onViewSource, onCapture, onDownload }: { style: CSSProperties; onViewSource: () => void; onCapture: () => void; onDownload: () => void }) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger className="icon-button snippet-menu" style={style} title="More options" aria-label="More options">
        ⋯
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuItem onSelect={onViewSource}>View source</DropdownMenuItem>
        <DropdownMenuItem onSelect={onCapture}>Copy screenshot</DropdownMenuItem>
        <DropdownMenuItem onSelect={onDownload}>Download HTML</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
