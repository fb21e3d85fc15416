// Text another part of the page puts into a composer ("Use as prompt" on a comment), taken by the
// composer of that key when it is shown.
import { create } from 'zustand';

interface StagedState {
  staged: Record<string, string>;
}

export const useStagedText = create<StagedState>()(() => ({ staged: {} }));

// Adds `text` to what is waiting for the composer of `key`.
export function stageText(key: string, text: string): void {
  useStagedText.setState((s) => ({ staged: { ...s.staged, [key]: s.staged[key] ? `${s.staged[key]}\n\n${text}` : text } }));
}

export function takeStaged(key: string): string | null {
  const text = useStagedText.getState().staged[key];
  if (text === undefined) return null;
  useStagedText.setState((s) => {
    const { [key]: _taken, ...staged } = s.staged;
    return { staged };
  });
  return text;
}
