// A text field's edits, saved when the user leaves the field and also when the field goes away
// with its dialog (Escape closes a dialog without a blur).
import { useEffect, useRef, useState } from 'react';

export function useDraft(stored: string, onSave: (value: string) => void) {
  const [draft, setDraft] = useState(stored);
  const [dirty, setDirty] = useState(false);
  const latest = useRef({ draft, dirty, stored, onSave });
  latest.current = { draft, dirty, stored, onSave };
  // A saved value that arrives replaces the text unless the user is editing it.
  useEffect(() => {
    if (!latest.current.dirty) setDraft(stored);
  }, [stored]);
  useEffect(
    () => () => {
      const l = latest.current;
      if (l.dirty && l.draft !== l.stored) l.onSave(l.draft);
    },
    [],
  );
  return {
    draft,
    dirty,
    edit(value: string) {
      setDraft(value);
      setDirty(true);
    },
    commit(value: string = draft) {
      setDraft(value);
      setDirty(false);
      if (value !== stored) onSave(value);
    },
  };
}
