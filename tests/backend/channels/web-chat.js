// Test controls of a todo's chat: turns added in bulk, one agent turn streamed to the watching
// frontends, changed files, compaction summaries, sub-todos and sharing.
//
// Controls:
//   chat.addTurns {todoId, count, size?}        -> {ids}: `count` question and answer pairs
//   chat.streamTurn {todoId, chunks?, chunk?, everyMs?, blockType?} -> {messageId, blockId, text},
//                                                 once the turn's last message went out
//   chat.addFileChanges {todoId, files: [{path, originalContent, modifiedContent, blockId?, edgeId?}]}
//   chat.addSummary {todoId, messageIds?, summary?, outputTokens?, timestamp?}
//   chat.addChild {todoId, content, status?}    -> {id}: a sub-todo the todo launched
//   chat.setPublic {todoId, isPublic}
//   chat.addApproval {todoId, cmd}              -> {messageId, blockId}: an agent message whose shell
//                                                 command waits for the user's approval
//   chat.brandTodo {projectId, content?, context?} -> {todoId, agentId}: a todo of the project
//                                                 owner's brand agent (made once), with the
//                                                 project's business context (`context`, or a
//                                                 sample when the project has none)
import { modelState } from '../model/index.js';
import { addMessage, addTodo, newAgent } from '../model/store.js';
import { addTurns, chatState, streamTurn } from '../model/chat.js';

export async function attach(ctx) {
  const s = modelState(ctx.state).store;
  chatState(s);
  const todoOf = (todoId) => {
    const todo = s.todos.get(todoId);
    if (!todo) throw new Error(`no todo ${todoId}`);
    return todo;
  };
  ctx.control('chat.addTurns', ({ todoId, count, size }) => {
    todoOf(todoId);
    return { ids: addTurns(s, todoId, { count, size }) };
  });
  ctx.control('chat.streamTurn', ({ todoId, ...opts }) => {
    todoOf(todoId);
    return streamTurn(s, todoId, opts);
  });
  ctx.control('chat.addFileChanges', ({ todoId, files }) => {
    todoOf(todoId);
    s.fileChanges.set(todoId, [...(s.fileChanges.get(todoId) ?? []), ...files]);
    return { ok: true };
  });
  ctx.control('chat.addSummary', ({ todoId, messageIds = [], summary = null, outputTokens = 0, timestamp = Date.now() }) => {
    todoOf(todoId);
    const list = s.summaries.get(todoId) ?? [];
    list.push({ timestamp, messageIds, summary, outputTokens });
    s.summaries.set(todoId, list);
    return { ok: true };
  });
  ctx.control('chat.addChild', ({ todoId, content, status = 'RUNNING' }) => {
    const parent = todoOf(todoId);
    const child = addTodo(s, { projectId: parent.projectId, content, status, creatorId: parent.creatorId, parentTodoId: parent.id });
    return { id: child.id };
  });
  ctx.control('chat.addApproval', ({ todoId, cmd }) => {
    todoOf(todoId);
    if (typeof cmd !== 'string' || !cmd) throw new Error('cmd is required');
    const message = addMessage(s, todoId, { role: 'assistant', content: '', blocks: [{ type: 'bash', cmd, content: '', status: 'AWAITING_APPROVAL', generationCompleted: true }] });
    return { messageId: message.id, blockId: message.blockIds[0] };
  });
  ctx.control('chat.setPublic', ({ todoId, isPublic }) => {
    todoOf(todoId).isPublic = Boolean(isPublic);
    return { ok: true };
  });
  // --- The brand agent's todo.
  ctx.control('chat.brandTodo', ({ projectId, content = 'Refine the brand voice for the launch', context }) => {
    const project = s.projects.get(projectId);
    if (!project) throw new Error(`no project ${projectId}`);
    const userId = project.ownerId;
    const mine = [...s.agents.values()].filter((a) => a.userId === userId);
    const agent = mine.find((a) => a.isBrandAgent) ?? newAgent(s, { userId, name: 'Brand Agent', order: mine.length, isBrandAgent: true });
    if (context !== undefined || !s.businessContexts.has(projectId)) {
      s.businessContexts.set(projectId, context ?? { projectId, name: project.name, description: 'A launch of a small software product, told to its first users.', brandVoice: 'Plain and warm; short sentences; no hype.' });
    }
    const todo = addTodo(s, { projectId, content, status: 'RUNNING', creatorId: userId, agentSettingsId: agent.id });
    Object.assign(addMessage(s, todo.id, { role: 'user', content }), { userId });
    return { todoId: todo.id, agentId: agent.id };
  });
  // --- end of the brand agent's todo.
}
