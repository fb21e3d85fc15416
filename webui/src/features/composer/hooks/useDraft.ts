// The draft of a composer's text in local storage under its key (JSON text), written 500 ms after
// the last change and read back when the composer is shown for that key again. A change still
// waiting for its write is written at once when the key changes, the composer goes, or the page is
// hidden or unloaded, so closing the window right after typing loses nothing.
import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { createLogger } from '../../../lib/logger';

const log = createLogger('composer');
export const DRAFT_DELAY_MS = 500;
export const NO_ID = 'NO_ID';

export function readDraft(key: string): string {
  try {
    const raw = window.localStorage.getItem(key);
    const v: unknown = raw == null ? '' : JSON.parse(raw);
    return typeof v === 'string' ? v : '';
  } catch (e) {
    log.warn('Failed to read the draft:', e);
    return '';
  }
}

function saveDraft(key: string, text: string): void {
  try {
    window.localStorage.setItem(key, JSON.stringify(text));
  } catch (e) {
    log.warn('Failed to save the draft:', e);
  }
}

interface Draft {
  key: string;
  text: string;
}

// What each shown composer holds right now, before its delayed write: others ask whether a
// composer is empty (a new-todo window a created todo may fill) without waiting for storage.
const shownTexts = new Map<string, string>();

export const draftText = (key: string): string => shownTexts.get(key) ?? readDraft(key);

export function useDraft(key: string, keep: boolean): [string, Dispatch<SetStateAction<string>>] {
  const drafts = keep && key !== NO_ID;
  const [text, setText] = useState(() => (drafts ? readDraft(key) : ''));
  // What storage holds for the shown key, and a change not yet written.
  const stored = useRef<Draft>({ key, text });
  const pending = useRef<Draft | null>(null);
  const shownKey = useRef(key);
  if (shownKey.current !== key) {
    shownKey.current = key;
    const next = drafts ? readDraft(key) : '';
    stored.current = { key, text: next };
    setText(next);
  }

  const flush = useCallback(() => {
    const p = pending.current;
    if (!p) return;
    pending.current = null;
    saveDraft(p.key, p.text);
  }, []);

  useEffect(() => {
    if (!drafts || shownKey.current !== key) return;
    if (stored.current.key === key && stored.current.text === text) return;
    stored.current = { key, text };
    pending.current = { key, text };
    const timer = setTimeout(flush, DRAFT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [key, text, drafts, flush]);

  useEffect(() => {
    shownTexts.set(key, text);
  }, [key, text]);
  useEffect(() => () => void shownTexts.delete(key), [key]);

  // Leaving this key (another key, or the composer gone) writes what is still waiting.
  useEffect(() => flush, [key, flush]);
  useEffect(() => {
    const hidden = () => document.visibilityState === 'hidden' && flush();
    window.addEventListener('pagehide', flush);
    window.addEventListener('beforeunload', flush);
    document.addEventListener('visibilitychange', hidden);
    return () => {
      window.removeEventListener('pagehide', flush);
      window.removeEventListener('beforeunload', flush);
      document.removeEventListener('visibilitychange', hidden);
    };
  }, [flush]);
  return [text, setText];
}
