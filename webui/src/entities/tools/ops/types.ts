import type { DeviceToolOpAnswer } from '../../../lib/api/router';

// A machine tools live on: a bridge device (reached through the device RPC) or an edge (reached
// through the frontend socket's device functions).
export interface ToolMachine {
  id: string;
  kind: 'bridge' | 'edge';
  name?: string;
  os?: string;
  arch?: string;
}

export type ToolOpKind = 'install' | 'uninstall' | 'update' | 'forget';
export type ToolOpStatus = 'installing' | 'success' | 'error';

// One install, uninstall, update or forget of one tool on one machine. Its id is also the id the
// backend streams its output under.
export interface ToolOperation {
  id: string;
  hostId: string;
  toolKey: string;
  kind: ToolOpKind;
  status: ToolOpStatus;
  error: string | null;
  notice: string | null;
  cmd: string | null;
  output: string;
  exitCode: number | null;
}

// What the backend answers for an operation, in the RPC's reply or in the output stream's last
// message.
export type ToolOpAnswer = DeviceToolOpAnswer;
