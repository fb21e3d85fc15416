// The new-todo page and the links that open it with a prompt (shared prompts, templates, the
// "prompt" search value); the composer reads the prefill they leave.
//
// Prefill (for any screen that prepares a request for a new todo):
//   prefillNewTodo(text, { animate?: false, requirements?: [], templateId?: null })
//     then navigate to where a new-todo composer is shown (appNavigate('/') or the new-todo
//     page). The next new-todo composer shown (or the one on screen) takes the text into its
//     field once, replacing its draft; a later call replaces a prefill not yet taken.
//   takePrefill(): the waiting prefill, removed (the composer's side).
//   usePrefillStore: the store itself ({ prefill, setPrefill, clearPrefill }).
export { NewTodoPage } from './components/NewTodoPage';
export { PromptPrefill, SharePrefill, TemplatePrefill } from './components/LinkPrefill';
export {
  PREFILL_MAX_CHARS,
  prefillNewTodo,
  splitRequirements,
  takePrefill,
  usePrefillStore,
  type Prefill,
  type PrefillOptions,
} from './stores/prefillStore';
export { splitTemplate, templatePrefill } from './utils/templatePrompt';
export { shareQuery } from './api/shareQuery';
export { templatesQuery } from './api/templatesQuery';
