// The controls of the registry: what each reads and what setting it does. The dispatcher lets
// agents reach only the manifest's; the app's own callers (the assistant) may use any.
import { queryClient } from '../../lib/api/queryClient';
import { rpc } from '../../lib/api/trpc';
import type { TodoDetail } from '../../lib/api/router';
import { TODO_STATUSES, type TodoStatus } from '../../lib/realtime';
import { isBlockId } from '../../lib/ids';
import { todoQuery } from '../../entities/todos';
import { useWorkspaceStore } from '../../entities/workspace';
import { applyGrid } from '../windows';
import { currentGrid, parseGrid, useWindowLayoutStore } from '../../entities/windows';

import { focusBlock, useSurfaceStore } from '../../entities/surfaces';
import { askUser, type Asker } from './stores/askStore';
import { activeViewId, agentDialogOpen, overlayTodoId, setAgentDialog } from './screen';

// How long a status question waits for the user before the agent is told it timed out.
export const STATUS_ASK_MS = 60_000;

export interface ControlContext {
  ask: Asker;
  updateStatus(todoId: string, status: TodoStatus): Promise<unknown>;
}

export const defaultControlContext: ControlContext = {
  ask: askUser,
  updateStatus: (todoId, status) => rpc().todo.updateStatus.mutate({ todoId, status }),
};

const isStatus = (v: unknown): v is TodoStatus => typeof v === 'string' && (TODO_STATUSES as readonly string[]).includes(v);

function needTarget(control: string, target: unknown): string {
  if (typeof target !== 'string' || !target) throw new Error(`${control} needs a target`);
  return target;
}

const cached = (todoId: string) => queryClient().getQueryData<TodoDetail>(todoQuery(todoId).queryKey);
const cachedStatus = (todoId: string): TodoStatus | null => cached(todoId)?.status ?? null;

export function controlGet(control: string, target: unknown): unknown {
  switch (control) {
    case 'todo.open':
      return overlayTodoId();
    case 'todo.status':
      return cachedStatus(needTarget(control, target));
    case 'window.position': {
      const w = useWindowLayoutStore.getState().windows.find((x) => x.id === target);
      return w?.position ?? null;
    }
    case 'window.grid':
      return useWindowLayoutStore.getState().grid;
    case 'block.focus':
      return useSurfaceStore.getState().focusedBlockId;
    case 'modal.open':
      return agentDialogOpen();
  }
  throw new Error(`Unknown control: ${control}`);
}

export async function controlSet(control: string, target: unknown, value: unknown, ctx: ControlContext = defaultControlContext): Promise<void> {
  switch (control) {
    case 'todo.open': {
      const todoId = needTarget(control, target);
      if (value === true || value === 'true') {
        const viewId = activeViewId();
        if (!viewId) throw new Error('todo.open.set requires an active viewId');
        useWorkspaceStore.getState().openTodo(viewId, todoId);
      } else if (overlayTodoId() === todoId) {
        useWorkspaceStore.getState().closeTodo();
      }
      return;
    }
    case 'todo.status': {
      const todoId = needTarget(control, target);
      if (!isStatus(value)) throw new Error(`Invalid todo status: ${typeof value === 'string' ? value : JSON.stringify(value)}`);
      const status = value;
      // The change may start automation the user sees: the user agrees first.
      const name = cached(todoId)?.content?.trim();
      const subject = name ? `“${name.length > 80 ? `${name.slice(0, 80)}…` : name}”` : 'this todo';
      const allowed = await ctx.ask({ title: 'Change the status?', text: `The agent wants to set the status of ${subject} to ${status}.`, timeoutMs: STATUS_ASK_MS });
      if (!allowed) throw new Error('The user declined the status change');
      await ctx.updateStatus(todoId, status);
      queryClient().setQueryData<TodoDetail>(todoQuery(todoId).queryKey, (old) => (old ? { ...old, status } : old));
      return;
    }
    case 'window.position': {
      const id = needTarget(control, target);
      const layout = useWindowLayoutStore.getState();
      if (!layout.windows.some((w) => w.id === id)) throw new Error(`${id} is not open in this frontend`);
      const p = value as { left?: unknown; bottom?: unknown } | null;
      if (!p || typeof p.left !== 'number' || typeof p.bottom !== 'number') throw new Error('window.position needs {left, bottom}');
      layout.move(id, p.left, p.bottom);
      if (currentGrid(useWindowLayoutStore.getState())) useWindowLayoutStore.getState().snapToGrid(id);
      return;
    }
    case 'window.grid': {
      const grid = parseGrid(value);
      if (grid === undefined) throw new Error('window.grid needs null, "auto" or {cols, rows} (1 to 9)');
      applyGrid(grid);
      return;
    }
    case 'block.focus': {
      const blockId = typeof value === 'string' && value ? value : null;
      if (blockId && !isBlockId(blockId)) throw new Error('block.focus needs a block id');
      focusBlock(blockId);
      return;
    }
    case 'modal.open':
      setAgentDialog(value === true || value === 'true');
      return;
  }
  throw new Error(`Unknown control: ${control}`);
}
