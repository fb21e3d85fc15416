// The page's colour theme: "light", "dark" or "system" under local storage "theme"; the document
// element carries the class "light" or "dark". The boot script sets it before the first frame;
// this keeps it current when the system preference or another tab's choice changes.
import { useEffect, useState } from 'react';
import { readStorage, writeStorage } from './storage';

export type Theme = 'light' | 'dark';
const KEY = 'theme';
// Tells this page's hooks of a choice made here (the storage event only reaches other tabs).
const CHANGED = 'quellmoth:theme-changed';

function resolved(): Theme {
  const choice = readStorage('local', KEY) || 'system';
  if (choice === 'light' || choice === 'dark') return choice;
  return window.matchMedia?.('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
}

function apply(theme: Theme): void {
  const root = document.documentElement;
  root.classList.toggle('light', theme === 'light');
  root.classList.toggle('dark', theme === 'dark');
}

export function useTheme(): Theme {
  const [theme, setTheme] = useState<Theme>(resolved);
  useEffect(() => {
    const update = () => {
      const next = resolved();
      apply(next);
      setTheme(next);
    };
    update();
    const media = window.matchMedia?.('(prefers-color-scheme: dark)');
    media?.addEventListener('change', update);
    const onStorage = (e: StorageEvent) => {
      if (e.key === KEY) update();
    };
    window.addEventListener('storage', onStorage);
    window.addEventListener(CHANGED, update);
    return () => {
      window.removeEventListener(CHANGED, update);
      media?.removeEventListener('change', update);
      window.removeEventListener('storage', onStorage);
    };
  }, []);
  return theme;
}

export function chooseTheme(theme: Theme): void {
  writeStorage('local', KEY, theme);
  apply(theme);
  window.dispatchEvent(new Event(CHANGED));
}
