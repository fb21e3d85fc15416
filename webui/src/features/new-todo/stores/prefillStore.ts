// What the new-todo composer starts with when a link brings a prompt: a shared prompt, a
// template or a "prompt" search value. The composer reads it; the screens that set it clear it.
import { create } from 'zustand';

export const PREFILL_MAX_CHARS = 8000;

export interface Prefill {
  text: string;
  animate: boolean;
  requirements: string[];
  templateId: string | null;
}

interface PrefillStore {
  prefill: Prefill | null;
  setPrefill(p: Prefill): void;
  clearPrefill(): void;
}

export const usePrefillStore = create<PrefillStore>()((set) => ({
  prefill: null,
  setPrefill: (prefill) => set({ prefill }),
  clearPrefill: () => set({ prefill: null }),
}));

// "a, b,,c " -> ["a", "b", "c"]
export function splitRequirements(list: string | undefined): string[] {
  return (list ?? '')
    .split(',')
    .map((r) => r.trim())
    .filter(Boolean);
}
