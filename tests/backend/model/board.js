// The board's side of the model: the reorder calls a test can hold, the stop of running todos,
// the stand-in's guess of a todo's group, and boards made in bulk for tests and benches.
import { addGroup, addTodo } from './store.js';

export function boardState(state) {
  state.board ??= {
    reorders: [], // {projectId, slugs, at}: every reorderGroups call, in arrival order
    hold: null, // {promise, release} while replies are held
    summary() {
      return { reorders: this.reorders.length, holding: Boolean(this.hold) };
    },
  };
  return state.board;
}

// Resolves at once, or when the test releases the held replies.
export function heldReply(board) {
  return board.hold ? board.hold.promise : Promise.resolve();
}

export function holdReplies(board) {
  if (board.hold) return;
  let release;
  const promise = new Promise((r) => (release = r));
  board.hold = { promise, release };
}

export function releaseReplies(board) {
  const hold = board.hold;
  board.hold = null;
  hold?.release();
}

const RUNNING = new Set(['RUNNING', 'COMPACTING', 'STOPPING', 'TODO']);

// Stops the project's running todos (only `userId`'s when given); returns the ones it stopped.
export function stopRunning(s, projectId, userId) {
  const stopped = [];
  for (const todo of s.todos.values()) {
    if (todo.projectId !== projectId || !RUNNING.has(todo.status)) continue;
    if (userId && todo.creatorId !== userId) continue;
    todo.status = 'CANCELLED';
    todo.updatedAt = todo.lastActivityAt = Date.now();
    todo.statusRev = (todo.statusRev ?? 0) + 1;
    stopped.push(todo);
  }
  return stopped;
}

// The group whose name (or slug) appears in the text as a word, or null: enough of a classifier
// for a test to know what it will be told.
export function suggestGroup(groups, text) {
  const words = new Set(text.toLowerCase().split(/[^\p{L}\p{N}_]+/u).filter(Boolean));
  const hit = groups.find((g) => [g.name, g.slug].some((n) => n && words.has(String(n).toLowerCase())));
  return hit ? hit.slug : null;
}

// `groups` groups ("Group 1" ...) holding `count` todos between them, round robin; `ungrouped`
// more without a group. Returns the ids made.
export function addBoard(s, { projectId, creatorId, count = 0, groups = 0, ungrouped = 0, status = 'DONE', prefix = 'Todo', everyMs = 60_000, activeMs = 0, startIndex = 0 }) {
  const list = s.groups.get(projectId);
  const base = list.length;
  const slugs = [];
  for (let i = 0; i < groups; i++) slugs.push(addGroup(s, projectId, { slug: `g-${base + i + 1}`, name: `Group ${base + i + 1}` }).slug);
  const now = Date.now();
  const ids = [];
  const make = (i, groupTag) =>
    ids.push(
      addTodo(s, {
        projectId,
        content: `${prefix} ${i + 1}`,
        status,
        creatorId,
        groupTag,
        createdAt: now - (startIndex + i) * everyMs,
        lastActivityAt: now - (startIndex + i) * everyMs + activeMs,
      }).id,
    );
  for (let i = 0; i < count; i++) make(i, slugs.length ? slugs[i % slugs.length] : null);
  for (let i = 0; i < ungrouped; i++) make(count + i, null);
  return { ids, slugs };
}
