// "Search this project": the text goes to the backend a moment after the last keystroke, when
// the board asks for it too.
import { useEffect, useRef, useState } from 'react';
import { errorText } from '../../lib/errors';
import { useTodoSearch } from '../../entities/todos';
import { useLayoutStore } from '../../entities/layout';
import { SearchIcon } from './icons';
import { SEARCH_DEBOUNCE_MS } from '../../entities/board';
import { usePreviewControls } from '../../entities/windows';

export function ProjectSearch({ projectId }: { projectId: string }) {
  const { searchOpen, searchText, set } = useLayoutStore();
  const [sent, setSent] = useState('');
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const t = setTimeout(() => setSent(searchText.trim()), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(t);
  }, [searchText]);
  const result = useTodoSearch(sent, projectId);
  const close = () => set({ searchOpen: false, searchText: '' });

  // The results show on the board: open windows would cover them, so they wait in their tabs
  // while the search is open and come back when it closes, unless the user brought them back
  // or had parked them before.
  useEffect(() => {
    if (!searchOpen || !usePreviewControls.getState().parkAside()) return;
    // A peek of the user's own since then has a list of its own, and stays.
    const ours = usePreviewControls.getState().parkedRefs;
    return () => {
      const now = usePreviewControls.getState();
      if (now.parked && now.parkedRefs === ours) now.restore();
    };
  }, [searchOpen]);

  // Escape outside inputs, dialogs, menus and list boxes closes the search too.
  useEffect(() => {
    if (!searchOpen) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      const t = e.target as HTMLElement | null;
      if (t?.closest('input, textarea, [contenteditable], [role=dialog], [role=menu], [role=listbox]')) return;
      close();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the listener lives while the search is open; `close` only writes the store
  }, [searchOpen]);

  if (!searchOpen) {
    return (
      <button type="button" className="icon-button" aria-label="Search this project" title="Search this project" onClick={() => set({ searchOpen: true })}>
        <SearchIcon />
      </button>
    );
  }
  const text = searchText.trim();
  const pending = Boolean(text) && (text !== sent || result.isFetching);
  const todos = (result.data?.todos ?? []).filter((t) => t.projectId === projectId);
  const hits = (result.data?.hits ?? []).filter((h) => !h.projectId || h.projectId === projectId);
  let feedback: React.ReactNode = null;
  if (pending) feedback = 'Searching this project…';
  else if (text && result.isError)
    feedback = (
      <>
        Search unavailable. {errorText(result.error)}{' '}
        <button type="button" className="link-button" onClick={() => void result.refetch()}>
          Retry
        </button>
      </>
    );
  else if (text && result.data && result.data.warnings?.length) feedback = result.data.warnings.join(' ');
  else if (text && result.data && todos.length === 0 && hits.length === 0) feedback = `No todos match “${text}” in this project.`;
  return (
    <div className="project-search">
      <input
        ref={field}
        type="search"
        autoFocus
        aria-label="Search this project…"
        placeholder="Search this project…"
        value={searchText}
        onChange={(e) => set({ searchText: e.target.value })}
        onKeyDown={(e) => {
          if (e.key !== 'Escape') return;
          e.preventDefault();
          if (searchText) set({ searchText: '' });
          else close();
        }}
      />
      {feedback ? (
        <p className="search-feedback" role="status">
          {feedback}
        </p>
      ) : null}
    </div>
  );
}
