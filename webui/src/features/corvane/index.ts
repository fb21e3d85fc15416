// Corvane, the board's assistant: the panel that shows it; the session (one in the page), its
// settings, thread and tools stay inside.
export { CorvaneDock } from './components/CorvaneDock';
export { onCorvanePanelShown } from './stores/session';
