// Show blocks and live previews: how a show block is drawn in the chat and the side panel, its
// versions, public link and renaming, and the preview card and viewer.
import { registerBlockRenderer } from '../../entities/blocks';
import { ShowBlockRenderer } from './components/ShowBlockRenderer';
import { PREVIEW_TYPES, SHOW_TYPES } from './logic';

export { ShowBlockView, type ShowBlockProps } from './components/ShowBlockView';
export { PreviewViewer, PreviewCard } from './components/Preview';
export { type ShowBlock } from './logic';

// Called once at start: the chat then draws show and preview blocks with these views.
export function registerShowBlocks(): () => void {
  return registerBlockRenderer([...SHOW_TYPES, ...PREVIEW_TYPES], ShowBlockRenderer);
}
