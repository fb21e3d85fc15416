// The todo page: the header, the chat column with the composer below it, and the side panel
// (changes, sub-todos, browser, terminal, previews). `useCollectedPanelStore` holds each todo's
// panel; agents read what a page shows with `shownViewOf`.
export { TodoPage, type TodoPageProps } from './components/TodoPage';
export {
  useCollectedPanelStore,
  shownViewOf,
  panelEntry,
  DEFAULT_PANEL,
  type PanelView,
  type PanelEntry,
  type RequestedPreview,
  type TerminalTarget,
} from './stores/collectedPanelStore';
export { previewKey, todoPreviews, type TodoPreview } from './logic/previews';
export type { ComposerSlotProps } from './components/ComposerSlot';
