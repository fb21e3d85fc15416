// The chat column of a todo: the window of recent turns, older messages, groups of tool-only
// messages, compaction dividers, hand-over markers, the turn footers (copy, fork, details), the
// comment threads, and the scroll that follows the agent's output. Blocks are drawn by the
// renderers registered with entities/blocks' `registerBlockRenderer`; the plain form stands in
// for the others.
export { ChatColumn, type ChatColumnProps } from './components/ChatColumn';
export { PlainBlock } from './blocks/PlainBlock';
export { forkContent, FORK_ALLOW_RULES } from './logic/fork';
export { useForkTodo, type ForkRequest } from './hooks/useForkTodo';
