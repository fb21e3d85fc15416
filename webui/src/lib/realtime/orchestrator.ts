// The in-page assistant writes its own turns into its todo the way an agent would: agent-side
// message types marked `orchestrator`, sent only on a confirmed connection.
import { realtime } from './connection';

function write(type: string, payload: Record<string, unknown>): Promise<void> {
  return realtime().sendInterrupt({ type, payload: { ...payload, orchestrator: true } });
}

export interface TurnRef {
  todoId: string;
  messageId: string;
}

export const orchestratorWriter = {
  start: (t: TurnRef) => write('todo:msg_start', { ...t, mode: 'orchestrator' }),
  startBlock: (t: TurnRef, blockId: string, blockType: string, extra: Record<string, unknown> = {}) =>
    write('block:start_universal', { ...extra, ...t, blockId, block_type: blockType }),
  text: (t: TurnRef, blockId: string, content: string) => write('block:message', { ...t, blockId, content }),
  endBlock: (t: TurnRef, blockId: string, tag?: string) => write('block:end', { ...t, blockId, tag }),
  updateBlock: (t: TurnRef, blockId: string, status: string, results?: unknown[]) =>
    write('BLOCK_UPDATE', { ...t, blockId, updates: { status, ...(results ? { $append: { results } } : {}) } }),
  done: (t: TurnRef) => write('todo:msg_done', { ...t, mode: 'orchestrator' }),
};
