import type { MachineTools } from '../catalog/types';
import type { ToolMachine, ToolOperation, ToolOpKind } from './types';

export interface ToolOpOptions {
  // No installer window.
  quiet?: boolean;
}

// Starts an operation, or joins the running one of the same kind; false when another kind runs.
// Resolves with the ended operation.
export async function runToolOp(machine: ToolMachine, toolKey: string, kind: ToolOpKind, options: ToolOpOptions = {}): Promise<ToolOperation | false> {
  void machine, toolKey, kind, options;
  throw new Error('not built yet');
}

export async function cancelToolOp(operationId: string): Promise<void> {
  void operationId;
  throw new Error('not built yet');
}

// Asks the machine which tools it has; the answer replaces its tool state.
export async function rescanTools(machine: ToolMachine): Promise<MachineTools> {
  void machine;
  throw new Error('not built yet');
}
