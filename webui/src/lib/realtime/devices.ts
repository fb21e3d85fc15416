// Calls into the user's devices (bridge agents and edges) over the socket, and the operation
// output streams that come back as broadcasts.
import { realtime } from './connection';
import type { RealtimeMessage } from './messageTypes';

export interface DeviceCallOptions {
  timeout?: number;
  // What a refusal that names no error says.
  failure?: string;
  onProgress?: (chunk: unknown) => void;
  binaryFrames?: Uint8Array<ArrayBuffer>[];
}

export async function callDeviceFunction<T = unknown>(edgeId: string, functionName: string, args: Record<string, unknown>, options: DeviceCallOptions = {}): Promise<T> {
  const answer = await realtime().requestResponse(
    { type: 'FUNCTION_CALL_REQUEST_FRONT', payload: { edgeId, functionName, args } },
    'FUNCTION_CALL_RESULT_FRONT',
    { timeout: options.timeout, binaryFrames: options.binaryFrames, onProgress: options.onProgress ? (p) => options.onProgress!(p.chunk) : undefined },
  );
  const p = answer.payload as { success?: boolean; result?: T; error?: unknown };
  if (p.success === false) throw new Error(typeof p.error === 'string' && p.error ? p.error : (options.failure ?? 'Device function failed'));
  return p.result as T;
}

export interface ShellCommand {
  cmd: string;
  timeout: number; // seconds
  stream?: boolean;
  output?: string;
  cwd?: string;
}

// A machine answers a command within its time-out plus this much.
export const COMMAND_ANSWER_GRACE_S = 20;

export function executeShellCommand(edgeId: string, command: ShellCommand, onChunk?: (chunk: unknown) => void) {
  return callDeviceFunction(edgeId, 'execute_shell_command', { ...command }, { timeout: (command.timeout + COMMAND_ANSWER_GRACE_S) * 1000, onProgress: onChunk, failure: 'Command failed' });
}

export const scanTools = (edgeId: string) => callDeviceFunction(edgeId, 'scan_tools', {}, { timeout: 240_000 });
export const readFileBase64 = (edgeId: string, args: Record<string, unknown>) => callDeviceFunction<string>(edgeId, 'read_file_base64', args, { timeout: 60_000 });
// A machine's skills and commands under its folders: a list, or an object that holds it.
export const getSkills = <T = unknown>(edgeId: string, paths: string[]) => callDeviceFunction<T[] | { skills?: T[] }>(edgeId, 'get_skills', { paths }, { timeout: 10_000 });
export const createDirectory = (edgeId: string, path: string, name: string) => callDeviceFunction(edgeId, 'create_directory', { path, name });
export const getOsAwareDefaultPath = (edgeId: string) => callDeviceFunction<{ path: string }>(edgeId, 'getOSAwareDefaultPath', {});
export const previewRegisterPort = (edgeId: string, port: number) => callDeviceFunction(edgeId, 'preview_register_port', { port }, { timeout: 25_000 });
export const setCustomTool = (edgeId: string, args: Record<string, unknown>) => callDeviceFunction(edgeId, 'set_custom_tool', args);

// A bridge-side request: the answer is "bridge:request_result" {ok, error}.
async function bridgeRequest(message: RealtimeMessage): Promise<void> {
  const answer = await realtime().requestResponse(message, 'bridge:request_result', { timeout: 8_000 });
  const p = answer.payload as { ok?: boolean; error?: unknown };
  if (!p.ok) throw new Error(typeof p.error === 'string' ? p.error : 'Bridge request failed');
}

export const bridgeBlockInput = (target: string, shellPid: number, data: string) => bridgeRequest({ type: 'bridge:block_input', payload: { target, shellPid, data } });
export const bridgeBlockCancel = (target: string, pid: number, signal: string) => bridgeRequest({ type: 'bridge:block_cancel', payload: { target, pid, signal } });
export const bridgeBlockDetach = (target: string, shellPid: number) => bridgeRequest({ type: 'bridge:block_detach', payload: { target, shellPid } });

export async function changeDirectory(edgeId: string, path: string): Promise<{ success: boolean; branch?: string }> {
  const answer = await realtime().requestResponse({ type: 'edge:cd', payload: { edgeId, path } }, 'edge:cd_response', { timeout: 10_000 });
  return answer.payload as { success: boolean; branch?: string };
}

type ToolOutputListener = (p: { chunk?: unknown; result?: unknown }) => void;
const toolListeners = new Map<string, ToolOutputListener>();

export function onToolOutput(operationId: string, deviceId: string, fn: ToolOutputListener): () => void {
  const key = `${operationId}\u0000${deviceId}`;
  toolListeners.set(key, fn);
  return () => {
    if (toolListeners.get(key) === fn) toolListeners.delete(key);
  };
}

export function deliverToolOutput(p: { operationId?: string; deviceId?: string; chunk?: unknown; result?: unknown }): void {
  toolListeners.get(`${p.operationId}\u0000${p.deviceId}`)?.({ chunk: p.chunk, result: p.result });
}
