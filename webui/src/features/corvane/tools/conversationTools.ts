// Tools that talk to a todo's agent: a message, an answer to what it waits for, the stop signal.
import { rpc } from '../../../lib/api/trpc';
import type { Block, TodoDetail } from '../../../lib/api/router';
import { errorText } from '../../../lib/errors';
import { denyBlock, interruptTodo, sendApprovalIntent } from '../../../lib/realtime';
import type { ToolResult } from '../engine/types';
import { fail, findTodo, nameOf, ok, requireTodoId, str, todoName, type ToolContext } from './context';

export async function sendMessage(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const todoId = requireTodoId(args);
  const content = str(args.content) || str(args.message);
  if (!content) return fail('Missing message content.');
  const name = nameOf(ctx, todoId);
  try {
    await rpc().todo.addMessage.mutate({ todoId, projectId: ctx.projectId, content, agentSettings: findTodo(ctx, todoId)?.agentSettingsId ?? null, origin: 'orchestrator' });
    return ok(`Sent to ${name} — its sub-agent is on it. Ack aloud if you have not yet.`);
  } catch (e) {
    return fail(`Failed to send to ${name}: ${errorText(e)}`);
  }
}

function awaitingBlock(todo: TodoDetail): { messageId: string; block: Block } | null {
  for (const m of [...(todo.messages ?? [])].reverse()) {
    const block = [...(m.blocks ?? [])].reverse().find((b) => b.status === 'AWAITING_APPROVAL');
    if (block) return { messageId: m.id, block };
  }
  return null;
}

export async function answerTodo(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const todoId = requireTodoId(args);
  let todo: TodoDetail;
  try {
    todo = await rpc().todo.get.query({ todoId, messageLimit: 12 });
  } catch {
    return fail(`Could not read ${nameOf(ctx, todoId)} right now.`);
  }
  const name = todoName(todo);
  if (todo.status !== 'WAITING_FOR_USER') return fail(`${name} is not waiting for an answer (${todo.status}).`);
  const decision = str(args.decision).toLowerCase();
  if (decision) {
    const waiting = awaitingBlock(todo);
    if (!waiting) return fail(`${name} has no tool waiting for approval.`);
    const ref = { todoId, messageId: waiting.messageId, blockId: waiting.block.id };
    if (decision === 'deny') denyBlock(ref);
    else sendApprovalIntent(ref, { decision: decision === 'always' ? 'always' : 'approve', patterns: [], agentSettings: todo.agentSettingsId ?? null });
    return ok(`${decision === 'deny' ? 'Denied' : 'Approved'} the tool ${name} asked for.`);
  }
  const answer = str(args.answer);
  if (!answer) return fail('Give a decision (approve or deny) or an answer.');
  const which = str(args.which);
  const content = which ? `${which}: ${answer}` : answer;
  try {
    await rpc().todo.addMessage.mutate({ todoId, projectId: ctx.projectId, content, agentSettings: todo.agentSettingsId ?? null, origin: 'orchestrator' });
    return ok(`Answered ${name}.`);
  } catch (e) {
    return fail(`Failed to send to ${name}: ${errorText(e)}`);
  }
}

export async function stopTodo(ctx: ToolContext, args: Record<string, unknown>): Promise<ToolResult> {
  const todoId = requireTodoId(args);
  try {
    await interruptTodo(todoId);
    return ok(`Sent the stop signal to ${nameOf(ctx, todoId)}.`);
  } catch (e) {
    return fail(`Could not send the stop signal to ${nameOf(ctx, todoId)}: ${errorText(e)}`);
  }
}
