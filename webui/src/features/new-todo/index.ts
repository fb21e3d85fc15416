// The new-todo page and the links that open it with a prompt (shared prompts, templates, the
// "prompt" search value); the composer reads the prefill they leave.
export { NewTodoPage } from './components/NewTodoPage';
export { PromptPrefill, SharePrefill, TemplatePrefill } from './components/LinkPrefill';
export { splitTemplate, templatePrefill } from './utils/templatePrompt';
export { shareQuery } from './api/shareQuery';
