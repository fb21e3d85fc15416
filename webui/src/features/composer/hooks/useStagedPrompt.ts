// Text staged for a composer ("Use as prompt") joins what is typed, on a line of its own, and
// the field takes the focus.
import { useEffect, type Dispatch, type RefObject, type SetStateAction } from 'react';
import { takeStaged, useStagedText } from '../stores/stagedText';

export function useStagedPrompt(key: string, setText: Dispatch<SetStateAction<string>>, field: RefObject<HTMLTextAreaElement | null>): void {
  const staged = useStagedText((s) => s.staged[key] !== undefined);
  useEffect(() => {
    if (!staged) return;
    const add = takeStaged(key);
    if (add === null) return;
    setText((current: string) => (current.trim() ? `${current.replace(/\s+$/, '')}\n\n${add}` : add));
    field.current?.focus();
  }, [staged, key, setText, field]);
}
