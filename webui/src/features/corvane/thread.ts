// The assistant's conversation as a todo of the project (kind "orchestrator"): one thread per
// project at a time, its todo id remembered per project, the user's turns added as messages and
// the assistant's turns written over the frontend socket. Every write waits for the one before,
// so the todo receives them in the order they happened.
import { rpc } from '../../lib/api/trpc';
import { createLogger } from '../../lib/logger';
import { readStorage, removeStorage, writeStorage } from '../../lib/storage';
import { orchestratorWriter, type TurnRef } from '../../lib/realtime';
import type { EngineEvent, ToolResult } from './engine/types';

const log = createLogger('corvane');

// The built-in agent the thread's todo names; no backend agent runs it.
export const ORCHESTRATOR_AGENT = 'orchestrator';
// Never: the thread todo is not scheduled for any agent.
export const THREAD_SCHEDULED_AT = 8.64e15;
export const threadKey = (projectId: string) => `orchestratorThread:${projectId}`;

export interface ThreadBackend {
  listOrchestrators(projectId: string): Promise<{ id: string }[]>;
  createTodo(input: { projectId: string; todoId: string; content: string; agentSettings: string; origin: string; scheduledTimestamp: number; kind: 'orchestrator' }): Promise<unknown>;
  addMessage(input: { todoId: string; projectId: string; content: string; agentSettings: string; origin: string; scheduledTimestamp: number }): Promise<unknown>;
  writer: typeof orchestratorWriter;
}

export const rpcThreadBackend: ThreadBackend = {
  listOrchestrators: (projectId) => rpc().todo.listOrchestrators.query({ projectId, limit: 1 }),
  createTodo: (input) => rpc().project.createTodo.mutate(input),
  addMessage: (input) => rpc().todo.addMessage.mutate(input),
  // Read when a write happens, not when this module loads.
  get writer() {
    return orchestratorWriter;
  },
};

interface OpenTurn {
  turn: number;
  ref: TurnRef;
}

export class OrchestratorThread {
  projectId: string | null = null;
  todoId: string | null = null;
  private current: OpenTurn | null = null;
  private toolBlocks = new Map<string, string>();
  private chain: Promise<void> = Promise.resolve();
  private lookup: Promise<void> = Promise.resolve();

  constructor(private readonly backend: ThreadBackend = rpcThreadBackend) {}

  // Runs after every write before it; a failed write is logged and the next one still runs.
  private enqueue(label: string, fn: () => Promise<unknown>): Promise<void> {
    const next = this.chain.then(fn).then(
      () => undefined,
      (e) => log.error(`Thread write failed (${label})`, e),
    );
    this.chain = next;
    return next;
  }

  // Resolves when every write queued so far is done.
  settled(): Promise<void> {
    return this.chain;
  }

  bind(projectId: string): void {
    if (this.projectId === projectId) return;
    this.projectId = projectId;
    this.todoId = readStorage('local', threadKey(projectId));
    this.resetTurn();
    if (this.todoId) return;
    this.lookup = this.backend.listOrchestrators(projectId).then(
      (found) => {
        if (this.projectId === projectId && !this.todoId && found[0]) this.setThread(found[0].id);
      },
      (e) => log.error('Could not look up the latest thread', e),
    );
    void this.enqueue('lookup', () => this.lookup);
  }

  setThread(todoId: string): void {
    this.todoId = todoId;
    if (this.projectId) writeStorage('local', threadKey(this.projectId), todoId);
    this.resetTurn();
  }

  // The next user turn starts a new thread todo.
  newThread(): void {
    this.forgetThread();
  }

  forgetThread(): void {
    if (this.projectId) removeStorage('local', threadKey(this.projectId));
    this.todoId = null;
    this.resetTurn();
  }

  unbind(): void {
    this.projectId = null;
    this.todoId = null;
    this.resetTurn();
  }

  private resetTurn() {
    this.current = null;
    this.toolBlocks.clear();
  }

  user(text: string, origin: string): Promise<void> {
    const content = text.trim();
    const projectId = this.projectId;
    if (!content || !projectId) return Promise.resolve();
    return this.enqueue('user', async () => {
      if (this.projectId !== projectId) return;
      const common = { projectId, content, agentSettings: ORCHESTRATOR_AGENT, origin, scheduledTimestamp: THREAD_SCHEDULED_AT };
      if (this.todoId) {
        await this.backend.addMessage({ todoId: this.todoId, ...common });
        return;
      }
      const todoId = crypto.randomUUID();
      await this.backend.createTodo({ todoId, ...common, kind: 'orchestrator' });
      if (this.projectId === projectId) this.setThread(todoId);
    });
  }

  // The assistant's side of the conversation, from the engine's events.
  engineEvent(e: EngineEvent): void {
    if (e.type === 'assistant') this.assistant(e.turn, e.text, e.full, e.final);
    else if (e.type === 'tool') this.tool(e.id, e.name, e.args, e.running, e.result);
    else if (e.type === 'error') this.close();
  }

  private async open(turn: number): Promise<OpenTurn | null> {
    // A tool call opens the message before the turn's number is known (-1); the turn adopts it.
    if (this.current && (this.current.turn === turn || turn < 0 || this.current.turn < 0)) {
      if (turn >= 0) this.current.turn = turn;
      return this.current;
    }
    if (!this.todoId) return null;
    const opened: OpenTurn = { turn, ref: { todoId: this.todoId, messageId: crypto.randomUUID() } };
    this.current = opened;
    this.toolBlocks.clear();
    await this.backend.writer.start(opened.ref);
    return opened;
  }

  // Each event is one step of the chain, its writes awaited in turn; the todo id of a first turn
  // is known by the time the step runs, since the user's turn was queued before it.
  private assistant(turn: number, text: string, full: string, final: boolean) {
    void this.enqueue('turn', async () => {
      if (!final) {
        if (text) await this.open(turn);
        return;
      }
      const t = await this.open(turn);
      if (!t) return;
      if (full) {
        const blockId = crypto.randomUUID();
        await this.backend.writer.startBlock(t.ref, blockId, 'text');
        await this.backend.writer.text(t.ref, blockId, full);
        await this.backend.writer.endBlock(t.ref, blockId);
      }
      await this.finish(t);
    });
  }

  private tool(id: string, name: string, args: Record<string, unknown>, running: boolean, result?: ToolResult) {
    void this.enqueue('tool', async () => {
      const t = await this.open(-1);
      if (!t) return;
      if (running) {
        if (this.toolBlocks.has(id)) return;
        const blockId = crypto.randomUUID();
        this.toolBlocks.set(id, blockId);
        await this.backend.writer.startBlock(t.ref, blockId, 'tool', { name, args, callId: id });
        return;
      }
      const blockId = this.toolBlocks.get(id);
      if (!blockId || !result) return;
      const meta = { success: result.ok, text: result.text, ...(result.displayText ? { displayText: result.displayText } : {}) };
      await this.backend.writer.updateBlock(t.ref, blockId, result.ok ? 'COMPLETED' : 'ERROR', [{ attachments: [], meta }]);
      await this.backend.writer.endBlock(t.ref, blockId);
    });
  }

  private close() {
    void this.enqueue('close', async () => {
      if (this.current) await this.finish(this.current);
    });
  }

  private async finish(t: OpenTurn) {
    if (this.current === t) this.current = null;
    this.toolBlocks.clear();
    await this.backend.writer.done(t.ref);
  }
}
