// The page's tool operations: at most one per machine and tool runs at a time, and every ended one
// stays until the next on the same tool replaces it, so its log can be reopened from the tool.
import { create } from 'zustand';
import type { ToolMachine, ToolOperation } from './types';

// The output keeps its tail: an installer can print far more than anyone reads back.
export const OUTPUT_MAX_CHARS = 100_000;

interface ToolOpRegistry {
  ops: Record<string, ToolOperation>;
  // The current operation of each machine and tool.
  byTool: Record<string, string>;
  machines: Record<string, ToolMachine>;
  // The operation the installer window shows, or none.
  windowOpId: string | null;
  add(op: ToolOperation, machine: ToolMachine): void;
  update(id: string, change: Partial<ToolOperation>): void;
  append(id: string, chunk: string): void;
  openWindow(id: string): void;
  closeWindow(id?: string): void;
}

export const toolSlot = (hostId: string, toolKey: string) => `${hostId}\u0000${toolKey}`;

export const useToolOpRegistry = create<ToolOpRegistry>()((set) => ({
  ops: {},
  byTool: {},
  machines: {},
  windowOpId: null,
  add: (op, machine) =>
    set((s) => {
      const slot = toolSlot(op.hostId, op.toolKey);
      const ops = { ...s.ops, [op.id]: op };
      const previous = s.byTool[slot];
      if (previous) delete ops[previous];
      return { ops, byTool: { ...s.byTool, [slot]: op.id }, machines: { ...s.machines, [machine.id]: machine } };
    }),
  update: (id, change) =>
    set((s) => (s.ops[id] ? { ops: { ...s.ops, [id]: { ...s.ops[id], ...change } } } : s)),
  append: (id, chunk) =>
    set((s) => {
      const op = s.ops[id];
      if (!op || !chunk) return s;
      const output = (op.output + chunk).slice(-OUTPUT_MAX_CHARS);
      return { ops: { ...s.ops, [id]: { ...op, output } } };
    }),
  openWindow: (id) => set({ windowOpId: id }),
  closeWindow: (id) => set((s) => (id === undefined || s.windowOpId === id ? { windowOpId: null } : s)),
}));

export const toolOp = (id: string): ToolOperation | undefined => useToolOpRegistry.getState().ops[id];

export function currentToolOp(hostId: string, toolKey: string): ToolOperation | undefined {
  const s = useToolOpRegistry.getState();
  const id = s.byTool[toolSlot(hostId, toolKey)];
  return id ? s.ops[id] : undefined;
}

// The current operation of a tool on a machine, running or ended; null when there is none.
export function useToolOp(hostId: string, toolKey: string): ToolOperation | null {
  return useToolOpRegistry((s) => {
    const id = s.byTool[toolSlot(hostId, toolKey)];
    return (id && s.ops[id]) || null;
  });
}

// Shows an operation's installer window again (an operation that continued in the background).
export function reopenToolOp(id: string): void {
  if (toolOp(id)) useToolOpRegistry.getState().openWindow(id);
}
