// The backend side of sending: the three mutations, with the cache updates and the notices the
// service's answers call for, and what command expansion reads from the agent's workspace.
import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { unanswered } from '../../../lib/api/noAnswer';
import type { AgentSettings, Message, TodoDetail } from '../../../lib/api/router';
import { showError } from '../../../components/ui/toast';
import { requestFileChunk, getSkills, wasCancelled } from '../../../lib/realtime';
import { todoQuery } from '../../../entities/todos';
import { patchListedTodo } from '../../../lib/api/todoLists';
import { agentSettingsListQuery, globalAgentSettingsQuery, workspaceMachine } from '../../../entities/agents';
import { cloudDevicesQuery, deviceListQuery, edgeListQuery } from '../../../entities/devices';
import { runCommand } from '../../../lib/device';
import { catCommand, type ExpandContext, type Skill, type Workspace } from '../utils/expandCommand';

const errorCode = (e: unknown) => (e as { data?: { code?: string } })?.data?.code;

export function sendFailureNotice(e: unknown): void {
  if (errorCode(e) === 'FORBIDDEN') showError('Usage Limit Reached', (e as Error)?.message || 'Please upgrade your plan to continue.');
  else showError('Error', 'Failed to send message');
}

// The todo's message order with a sent message last. Messages the list does not name yet (a turn
// that streamed in after the todo was read) are named first, in the order they arrived: the
// chat stands unnamed messages after every named one, and would otherwise draw the sent
// message above the turn it answers, out of the user's view in a long chat.
function withSent(ids: string[], messages: readonly Message[], sentId: string): string[] {
  const named = new Set(ids);
  const unnamed = messages.filter((m) => !named.has(m.id) && m.id !== sentId).map((m) => m.id);
  return [...ids, ...unnamed, sentId];
}

// The answered message joins the todo's record (replacing one of the same id, which ends its
// queued mark) and, when it is new, the project's lists count it. The answer to a message the
// user cancelled meanwhile is dropped.
export function addToTodo(qc: QueryClient, projectId: string, todoId: string, message: Message): void {
  if (wasCancelled(message.id)) return;
  const before = qc.getQueryData<TodoDetail>(todoQuery(todoId).queryKey);
  const isNew = !before?.messages.some((m) => m.id === message.id);
  if (isNew) patchListedTodo(qc, projectId, todoId, (t) => ({ ...t, messageCount: (t.messageCount ?? 0) + 1 }));
  qc.setQueryData(todoQuery(todoId).queryKey, (old: TodoDetail | undefined) => {
    if (!old) return old;
    const answered: Message = { ...message, queued: false, blocks: message.blocks ?? [] };
    const messages = old.messages.some((m) => m.id === message.id)
      ? old.messages.map((m) => (m.id === message.id ? answered : m))
      : [...old.messages, answered];
    const ids = (old as { messageIds?: string[] }).messageIds;
    return {
      ...old,
      messages,
      ...(ids ? { messageIds: ids.includes(message.id) ? ids : withSent(ids, old.messages, message.id) } : {}),
      messageCount: Math.max(old.messageCount ?? 0, messages.length),
    } as TodoDetail;
  });
}

// A waiting message the backend took: the chat shows the text it now holds and the todo's new
// status at once, before any realtime message or refetch.
export function startedWaiting(qc: QueryClient, todoId: string, messageId: string | undefined, content: string, status: TodoDetail['status'] | undefined): void {
  qc.setQueryData(todoQuery(todoId).queryKey, (old: TodoDetail | undefined) => {
    if (!old) return old;
    const messages = messageId ? old.messages.map((m) => (m.id === messageId ? ({ ...m, content, scheduledTimestamp: 0 } as Message) : m)) : old.messages;
    return { ...old, messages, ...(status ? { status } : {}) } as TodoDetail;
  });
}

export const OFFLINE_TEXT = 'You are offline: the message was not sent.';
export const UNREACHABLE_TEXT = 'The server could not be reached: the message was not sent.';

// A send fails at once while the browser is offline, instead of waiting paused for the network
// with the composer showing nothing: the composer keeps the message and offers to retry.
export function reaching<I, O>(call: (input: I) => Promise<O>, online: () => boolean = () => typeof navigator === 'undefined' || navigator.onLine !== false): (input: I) => Promise<O> {
  return async (input) => {
    if (!online()) throw new Error(OFFLINE_TEXT);
    try {
      return await call(input);
    } catch (e) {
      if (unanswered(e)) throw new Error(online() ? UNREACHABLE_TEXT : OFFLINE_TEXT, { cause: e });
      throw e;
    }
  };
}

export function useSendMutations() {
  const qc = useQueryClient();
  // "always": an offline browser fails the call instead of pausing it until the network returns.
  const addMessage = useMutation({
    ...trpc.todo.addMessage.mutationOptions(),
    networkMode: 'always',
    onSuccess: (message, input) => message && addToTodo(qc, input.projectId, input.todoId, message),
    onError: sendFailureNotice,
  });
  const updateAndStart = useMutation({
    ...trpc.todo.updateAndStart.mutationOptions(),
    networkMode: 'always',
    onSuccess: (answer, input) => startedWaiting(qc, input.todoId, input.messageId, input.content ?? '', (answer as { status?: TodoDetail['status'] } | undefined)?.status),
  });
  const createTodo = useMutation({ ...trpc.project.createTodo.mutationOptions(), networkMode: 'always' });
  return {
    addMessage: reaching(addMessage.mutateAsync),
    updateAndStart: reaching(updateAndStart.mutateAsync),
    createTodo: reaching(createTodo.mutateAsync),
    markTodoStale: (todoId: string) => void qc.invalidateQueries({ queryKey: todoQuery(todoId).queryKey, refetchType: 'none' }),
    queryClient: qc,
  };
}

// The agent's first workspace: the first machine it works on that has folders.
export async function firstWorkspace(qc: QueryClient, agentSettingsId: string | null): Promise<Workspace | null> {
  const [agents, global, devices, edges, cloud] = await Promise.all([
    qc.fetchQuery(agentSettingsListQuery()),
    qc.fetchQuery(globalAgentSettingsQuery()).catch(() => null),
    qc.fetchQuery(deviceListQuery()).catch(() => []),
    qc.fetchQuery(edgeListQuery()).catch(() => []),
    qc.fetchQuery(cloudDevicesQuery()).catch(() => []),
  ]);
  const agent: AgentSettings | undefined = agents.find((a) => a.id === agentSettingsId) ?? agents.find((a) => a.isDefault) ?? agents[0];
  const machine = workspaceMachine(agent ?? null, global, { devices: [...devices, ...cloud], edges, cloudId: cloud[0]?.id ?? null });
  return machine ? { kind: machine.kind, id: machine.id, folders: machine.folders } : null;
}

export function expandContext(workspace: Workspace | null, todoId: string | null, projectId: string): ExpandContext {
  return {
    workspace,
    async listSkills(w) {
      const result = await getSkills<Skill>(w.id, w.folders);
      return Array.isArray(result) ? result : (result?.skills ?? []);
    },
    async readFile(w, path) {
      if (w.kind === 'device') {
        const out = await runCommand({ kind: 'bridge', id: w.id }, catCommand(path), { projectId });
        return out.exitCode === 0 && !out.truncated ? out.stdout : null;
      }
      const answer = await requestFileChunk({ edgeId: w.id, path, rootPath: w.folders[0] ?? '', fallbackRootPaths: w.folders.slice(1), todoId: todoId ?? '', messageId: null as unknown as string, blockId: null as unknown as string });
      const p = answer.payload as { content?: string; error?: string };
      if (p.error) throw new Error(p.error);
      return p.content ?? null;
    },
  };
}
