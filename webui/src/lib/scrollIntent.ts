// The event a scroll of the user's own sends to the chat that follows the agent's output, from
// wherever the wheel turned (a snippet's frame swallows the page's own wheel events).
export const SCROLL_INTENT_EVENT = 'todo-chat-scroll-intent';
