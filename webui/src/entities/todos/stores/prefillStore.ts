// What the new-todo composer starts with: a prepared request that another screen hands over (a
// shared prompt, a template, the "prompt" search value, a tool's "Ask agent to set up", "Fix with
// AI"). One prefill waits at a time; the next new-todo composer shown takes it into its field
// once, so a later visit does not overwrite what the user typed since.
import { create } from 'zustand';

export const PREFILL_MAX_CHARS = 8000;

export interface Prefill {
  text: string;
  // Typed into the field visibly rather than placed at once.
  animate: boolean;
  // The tools a template needs, carried with its prompt.
  requirements: string[];
  templateId: string | null;
}

export interface PrefillOptions {
  animate?: boolean;
  requirements?: string[];
  templateId?: string | null;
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

// Puts a prepared request into the new-todo composer; the caller then shows one ("/" or the
// new-todo page). Not animated unless asked; a later call replaces a prefill not yet taken.
export function prefillNewTodo(text: string, options: PrefillOptions = {}): void {
  usePrefillStore.getState().setPrefill({
    text,
    animate: options.animate ?? false,
    requirements: options.requirements ?? [],
    templateId: options.templateId ?? null,
  });
}

// The waiting prefill, removed from the store: only the composer that takes it shows it.
export function takePrefill(): Prefill | null {
  const p = usePrefillStore.getState().prefill;
  if (p) usePrefillStore.getState().clearPrefill();
  return p;
}

// "a, b,,c " -> ["a", "b", "c"]
export function splitRequirements(list: string | undefined): string[] {
  return (list ?? '')
    .split(',')
    .map((r) => r.trim())
    .filter(Boolean);
}
