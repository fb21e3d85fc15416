// The draft of a composer's text in local storage under its key (JSON text), written 500 ms after
// the last change and read back when the composer is shown for that key again.
import { useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { createLogger } from '../../../lib/logger';

const log = createLogger('composer');
export const DRAFT_DELAY_MS = 500;
export const NO_ID = 'NO_ID';

function readDraft(key: string): string {
  try {
    const raw = window.localStorage.getItem(key);
    const v: unknown = raw == null ? '' : JSON.parse(raw);
    return typeof v === 'string' ? v : '';
  } catch (e) {
    log.warn('Failed to read the draft:', e);
    return '';
  }
}

export function useDraft(key: string, keep: boolean): [string, Dispatch<SetStateAction<string>>] {
  const drafts = keep && key !== NO_ID;
  const [text, setText] = useState(() => (drafts ? readDraft(key) : ''));
  const shownKey = useRef(key);
  if (shownKey.current !== key) {
    shownKey.current = key;
    setText(drafts ? readDraft(key) : '');
  }
  const latest = useRef({ key, text });
  latest.current = { key: shownKey.current, text };
  const save = (k: string, t: string) => {
    try {
      window.localStorage.setItem(k, JSON.stringify(t));
    } catch (e) {
      log.warn('Failed to save the draft:', e);
    }
  };
  // What was typed last is kept when the composer goes before its write was due.
  useEffect(() => {
    if (!drafts) return;
    return () => {
      if (latest.current.key === key) save(key, latest.current.text);
    };
  }, [key, drafts]);
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    if (!drafts) return;
    const timer = setTimeout(() => save(key, text), DRAFT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [key, text, drafts]);
  return [text, setText];
}
