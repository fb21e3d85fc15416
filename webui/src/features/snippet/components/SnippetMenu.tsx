import type { CSSProperties } from 'react';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../../components/ui/dropdown-menu';

// The frame's own menu at its top right, beside whatever tool bar its host draws.
export function SnippetMenu({ style, onViewSource, onCapture, onDownload }: { style: CSSProperties; onViewSource?: () => void; onCapture: () => void; onDownload: () => void }) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger className="icon-button snippet-menu" style={style} title="More options" aria-label="More options">
        ⋯
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        {onViewSource ? <DropdownMenuItem onSelect={onViewSource}>View source</DropdownMenuItem> : null}
        <DropdownMenuItem onSelect={onCapture}>Copy screenshot</DropdownMenuItem>
        <DropdownMenuItem onSelect={onDownload}>Download HTML</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
