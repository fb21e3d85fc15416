// What agents show on the screen, shared by the capabilities that set it and the screens that draw
// it: each todo's panel content, its suggestion chips and the chat block in focus.
export { parseChips, type Chip, type ChipPriority } from './chips';
export {
  useSurfaceStore,
  usePanelContent,
  useChips,
  useFocusedBlock,
  useIsFocusedBlock,
  setPanel,
  setChips,
  focusBlock,
  type PanelContent,
} from './surfaceStore';
