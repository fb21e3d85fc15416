// The project search's text is asked of the backend 400 ms after the last keystroke; the list's
// own search goes out with it, so the board and its hits change together.
export const SEARCH_DEBOUNCE_MS = 400;
