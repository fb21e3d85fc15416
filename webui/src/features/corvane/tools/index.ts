// The assistant's seventeen tools as the model sees them, bound to one session's context.
import type { ToolResult, ToolSpec } from '../engine/types';
import { closeTodo, getView, highlightTodo, openTodo, setGroup, setLayout, showOnBoard } from './boardTools';
import { answerTodo, sendMessage, stopTodo } from './conversationTools';
import { catchUp } from './feedTools';
import { runShell } from './shellTool';
import { createTodo, inspectTodo, listTodos, startTodo, updateTodo } from './todoTools';
import type { ToolContext } from './context';

type Run = (ctx: ToolContext, args: Record<string, unknown>) => Promise<ToolResult>;

const s = (description: string) => ({ type: 'string', description });
const todoId = s('The todo id (a UUID).');
const obj = (properties: Record<string, unknown>, required: string[] = []) => ({ type: 'object', properties, required });

const TOOLS: [string, string, Record<string, unknown>, Run][] = [
  ['create_todo', 'Create a new todo: its content is the task for a fresh sub-agent. Started unless start is false.', obj({ content: s('The task.'), start: { type: 'boolean' } }, ['content']), createTodo],
  ['get_view', 'Re-read the board view: the relevant todos, open windows, focus, highlight and layout.', obj({ people: { type: 'array', items: { type: 'string' } }, status: s('A status filter, e.g. open, all.') }), getView],
  ['list_todos', "Page through the project's todos, newest activity first (the user's own unless people widens it).", obj({ status: s('A todo status.'), workstream: s('A workstream slug.'), search: s('Words to find.'), people: { type: 'array', items: { type: 'string' } }, cursor: { type: 'integer' }, limit: { type: 'integer' } }), listTodos],
  ['catch_up', 'Return and clear the buffered outcomes: todos that finished, failed or need the user.', obj({}), (ctx) => catchUp(ctx)],
  ['inspect_todo', "Read a todo's status, last activity and the tail of its work.", obj({ todoId }, ['todoId']), inspectTodo],
  ['start_todo', 'Start an unstarted draft, as its Start button does.', obj({ todoId }, ['todoId']), startTodo],
  ['send_message', "Add a message to a todo's conversation.", obj({ todoId, content: s('The message.') }, ['todoId', 'content']), sendMessage],
  ['answer_todo', 'Unblock a todo waiting for the user: approve or deny the tool it asks for, or answer its question.', obj({ todoId, decision: s('approve, always or deny'), answer: s('The answer.'), which: s('Which question or option.') }, ['todoId']), answerTodo],
  ['stop_todo', "Stop a todo's agent.", obj({ todoId }, ['todoId']), stopTodo],
  ['open_todo', "Open a todo's window, or bring it to the front.", obj({ todoId }, ['todoId']), openTodo],
  ['close_todo', "Close a todo's window, or all of them.", obj({ todoId, all: { type: 'boolean' } }), closeTodo],
  ['highlight_todo', 'Make a todo glow on the board and in its window.', obj({ todoId }, ['todoId']), highlightTodo],
  ['show_on_board', 'Put a todo, one of its shown results ("{todoId}:{alias}") or a web page on the board as a card, or remove it.', obj({ ref: s('What to show.'), title: s('The card title.'), group: s('A workstream.'), remove: { type: 'boolean' } }, ['ref']), showOnBoard],
  ['set_layout', 'Re-tile the open windows with a grid preset.', obj({ preset: s('A grid preset, e.g. 2x2.') }, ['preset']), setLayout],
  ['update_todo', "Change a todo's status, title, star or workstream in one call.", obj({ todoId, status: s('A todo status.'), title: s('The new title.'), starred: { type: 'boolean' }, workstream: s('A workstream slug, or empty for none.') }, ['todoId']), updateTodo],
  ['set_group', 'Create or edit a workstream: name, one-line direction, archived.', obj({ slug: s('The workstream slug (from the name when absent).'), name: s('Its name.'), direction: s('One line of direction.'), archived: { type: 'boolean' } }), setGroup],
  ['run_shell', "Run a command on the user's cloud desktop.", obj({ cmd: s('The shell command.'), timeoutMs: { type: 'integer' } }, ['cmd']), runShell],
];

export const TOOL_NAMES = TOOLS.map(([name]) => name);

export function corvaneTools(ctx: ToolContext): ToolSpec[] {
  return TOOLS.map(([name, description, parameters, run]) => ({ name, description, parameters, run: (args) => run(ctx, args ?? {}) }));
}

export type { ComposerHost, ToolContext } from './context';
