// What agents put on screen per todo: the side panel's content and the suggestion chips, plus
// the block an agent asked to focus. The todo page reads these; only the dispatcher writes.
import { create } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import type { Chip } from './chips';

export type PanelContent = { type: 'json'; value: unknown } | { type: 'markdown'; value: string };

interface SurfaceState {
  panels: Record<string, PanelContent>;
  chips: Record<string, Chip[]>;
  focusedBlockId: string | null;
  // Bumped on each focus request, so asking again for the same block scrolls again.
  focusSeq: number;
}

export const useSurfaceStore = create<SurfaceState>()(() => ({ panels: {}, chips: {}, focusedBlockId: null, focusSeq: 0 }));

export function setPanel(todoId: string, content: PanelContent | null): void {
  useSurfaceStore.setState((s) => {
    const panels = { ...s.panels };
    if (content) panels[todoId] = content;
    else delete panels[todoId];
    return { panels };
  });
}

export function setChips(todoId: string, chips: Chip[] | null): void {
  useSurfaceStore.setState((s) => {
    const next = { ...s.chips };
    if (chips) next[todoId] = chips;
    else delete next[todoId];
    return { chips: next };
  });
}

export function focusBlock(blockId: string | null): void {
  useSurfaceStore.setState((s) => ({ focusedBlockId: blockId, focusSeq: s.focusSeq + 1 }));
}

export const usePanelContent = (todoId: string | null) => useSurfaceStore((s) => (todoId ? s.panels[todoId] : undefined));
export const useChips = (todoId: string | null) => useSurfaceStore((s) => (todoId ? s.chips[todoId] : undefined));
export const useFocusedBlock = () => useSurfaceStore(useShallow((s) => ({ blockId: s.focusedBlockId, seq: s.focusSeq })));
export const useIsFocusedBlock = (blockId: string) => useSurfaceStore((s) => s.focusedBlockId === blockId);
