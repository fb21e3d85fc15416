// Commands the todo page sends to its agent, its device or the server over the socket. Those
// without an answer are fire-and-forget; their effect comes back as broadcasts.
import { realtime } from './connection';

export interface BlockRef {
  todoId: string;
  messageId: string;
  blockId: string;
}

export const interruptTodo = (todoId: string) => realtime().sendInterrupt({ type: 'todo:interrupt_signal', payload: { todoId } });
export const cancelQueuedMessage = (todoId: string, messageId: string) => realtime().send({ type: 'todo:queue_cancel', payload: { todoId, messageId } });
export const steerQueuedMessage = (todoId: string, messageId: string) => realtime().send({ type: 'todo:queue_steer', payload: { todoId, messageId } });

export function executeBlock(ref: BlockRef, edgeId: string, content: string, workspacePaths: string[], timeout?: number): void {
  const payload: Record<string, unknown> = { ...ref, edgeId, content, rootPath: workspacePaths[0] ?? '', manual: true };
  if (timeout !== undefined) payload.timeout = timeout;
  realtime().send({ type: 'block:execute', payload });
}

export const sendBlockKeys = (blockId: string, edgeId: string, content: string) => realtime().send({ type: 'block:keyboard', payload: { blockId, edgeId, content } });
export const killBlock = (blockId: string, edgeId: string) => realtime().send({ type: 'block:signal', payload: { blockId, edgeId, kill: true } });
export const detachBlock = (blockId: string, edgeId: string) => realtime().send({ type: 'block:signal', payload: { blockId, edgeId, detach: true } });
export const denyBlock = (ref: BlockRef) => realtime().send({ type: 'BLOCK_UPDATE', payload: { ...ref, updates: { status: 'DENIED' } } });
export const sendApprovalIntent = (ref: BlockRef, fields: { decision: string; patterns: unknown; agentSettings: unknown; [k: string]: unknown }) =>
  realtime().send({ type: 'BLOCK_APPROVAL_INTENT', payload: { ...fields, ...ref } });

export interface SaveTarget {
  edgeId: string;
  todoId: string;
  blockId: string;
  rootPath: string;
  fallbackRootPaths: string[];
  filepath: string;
  content: string;
}

export async function saveBlockFile(target: SaveTarget, timeout = 10_000): Promise<unknown> {
  const answer = await realtime().requestResponse({ type: 'block:save', payload: { ...target } }, 'block:save_result', { timeout });
  return (answer.payload as { result?: unknown }).result;
}

export interface FileChunkTarget extends BlockRef {
  edgeId: string;
  path: string;
  rootPath: string;
  fallbackRootPaths: string[];
}

export function requestFileChunk(target: FileChunkTarget) {
  return realtime().requestResponse({ type: 'frontend:file_chunk_request', payload: { ...target } }, 'frontend:file_chunk_result');
}

// An agent-side function run from the page ("FUNCTION_CALL_F2A_REQUEST"), answered within 120 s.
export async function callAgentFunction(functionName: string, args: unknown[] = [], kwargs: Record<string, unknown> = {}) {
  const answer = await realtime().requestResponse({ type: 'FUNCTION_CALL_F2A_REQUEST', payload: { functionName, args, kwargs } }, 'FUNCTION_CALL_F2A_RESULT', { timeout: 120_000 });
  return answer.payload;
}
