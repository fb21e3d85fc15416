// The HTML snippet host: an agent's HTML shown in a sandboxed frame, with the small interface
// the snippet may call (commands under the user's permission rules, chat, show) and its
// workspace files read from the user's machine on demand.
export { SnippetFrame, SNIPPET_SANDBOX, type SnippetFrameProps } from './components/SnippetFrame';
export type { CardAttachment, CardContext } from './router';
export { snippetName } from './router';
