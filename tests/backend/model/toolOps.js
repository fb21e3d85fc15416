// Tool operations and tool scans on a user's machine, through its enrolled bridge agent: the
// catalogue is the one the tests' page builds load (the shipped one and the tests' fake tools),
// the commands are the entries'
// own ("system" tools; the stand-in installs nothing else), the output streams to the user's
// frontends as "device:tool_output" and the operation's answer ends the stream.
import crypto from 'node:crypto';
import fs from 'node:fs';
import { agentOf } from '../channels/bridge.js';
import { runOnAgent } from './agentRun.js';
import { publish } from './store.js';

const CATALOG_URLS = [
  new URL('../../../webui/src/entities/tools/catalog/catalog.json', import.meta.url),
  new URL('../../../webui/src/testing/test-tools.json', import.meta.url),
];
const OP_LIMIT_MS = 10 * 60_000;
const SCAN_LIMIT_MS = 240_000;

let catalog = null;
export function toolCatalog() {
  catalog ??= Object.assign({}, ...CATALOG_URLS.map((u) => JSON.parse(fs.readFileSync(u, 'utf8'))));
  return catalog;
}

export function toolOpsState(state) {
  state.toolOps ??= {
    running: new Map(), // operationId -> {deviceId, started, cancelled}
    loseReplies: 0, // this many next toolOp answers are lost with 503 (the result still streams)
    calls: [], // {deviceId, toolKey, kind, operationId, cmd}
  };
  return state.toolOps;
}

// The scan request: one line per catalogue tool, "name TAB base64(version) TAB base64(status)".
export function scanEntries(entries = toolCatalog()) {
  const b64 = (s) => (s ? Buffer.from(s, 'utf8').toString('base64') : '');
  return Object.entries(entries)
    .filter(([, e]) => e.versionCmd)
    .map(([key, e]) => `${key}\t${b64(e.versionCmd)}\t${b64(e.statusCmd)}\n`)
    .join('');
}

// One function call to the device's agent; resolves its result, rejects with its error.
export function callAgentFunction(state, deviceId, functionName, args, timeoutMs) {
  const agent = agentOf(state, deviceId);
  if (!agent) return Promise.reject(new Error('The machine is not connected'));
  const requestId = `fc-${crypto.randomBytes(12).toString('hex')}`;
  return new Promise((resolve, reject) => {
    const listeners = state.bridge.listeners;
    const finish = (fn, value) => {
      listeners.delete(onFrame);
      agent.ws.off('close', onClose);
      clearTimeout(timer);
      fn(value);
    };
    const onFrame = (conn, msg) => {
      if (conn !== agent || msg?.type !== 'FUNCTION_CALL_RESULT_AGENT' || msg.payload?.requestId !== requestId) return;
      if (msg.payload.success) finish(resolve, msg.payload.result);
      else finish(reject, new Error(msg.payload.error || `${functionName} failed`));
    };
    const onClose = () => finish(reject, new Error('The machine disconnected'));
    const timer = setTimeout(() => finish(reject, new Error(`${functionName} timed out`)), timeoutMs);
    listeners.add(onFrame);
    agent.ws.on('close', onClose);
    agent.send({ type: 'FUNCTION_CALL_REQUEST_AGENT', payload: { requestId, functionName, args } });
  });
}

export async function scanDeviceTools(state, device) {
  const tools = await callAgentFunction(state, device.id, 'scan_tools', { entries: scanEntries() }, SCAN_LIMIT_MS);
  device.metadata = { ...(device.metadata ?? {}), installedTools: tools };
  return tools;
}

function commandFor(entry, kind) {
  if (entry.installer !== 'system') return null;
  if (kind === 'uninstall') return entry.uninstallCmd ?? null;
  return entry.installCmd ?? null;
}

const exitError = (run, cancelled) => {
  if (cancelled) return 'Cancelled';
  if (run.timedOut) return 'The command timed out';
  return `The command exited with code ${run.exitCode}`;
};

// Runs the operation to its end and streams it; resolves the answer {ok, cmd, output, error,
// exitCode, tools}. The answer is also the stream's last message, for a caller whose reply was
// lost on the way.
export async function runToolOperation(state, store, device, { toolKey, kind, operationId }) {
  const ops = toolOpsState(state);
  const entry = toolCatalog()[toolKey];
  const stream = (payload) => publish(store, { type: 'device:tool_output', payload: { operationId, deviceId: device.id, ...payload } }, { userId: device.userId });
  const record = { deviceId: device.id, started: null, cancelled: false };
  ops.running.set(operationId, record);
  let answer;
  try {
    if (kind === 'forget') {
      ops.calls.push({ deviceId: device.id, toolKey, kind, operationId, cmd: null });
      const tools = { ...(device.metadata?.installedTools ?? {}) };
      delete tools[toolKey];
      device.metadata = { ...(device.metadata ?? {}), installedTools: tools };
      answer = { ok: true, cmd: null, output: '', error: null, exitCode: null, tools };
    } else {
      const cmd = commandFor(entry, kind);
      ops.calls.push({ deviceId: device.id, toolKey, kind, operationId, cmd });
      if (!cmd) {
        answer = { ok: false, cmd: null, output: '', error: `No ${kind} command for ${toolKey}`, exitCode: null, tools: null };
      } else {
        const run = await runOnAgent(state, device.id, cmd, {
          timeoutMs: OP_LIMIT_MS,
          onOutput: (chunk) => stream({ chunk }),
          onStarted: (frame) => {
            record.started = frame;
            if (record.cancelled) void killRun(state, device.id, frame.shellPid).catch(() => {});
          },
        });
        const ok = run.exitCode === 0 && !record.cancelled;
        let tools = null;
        try {
          tools = await scanDeviceTools(state, device);
        } catch {
          // The operation's own result stands without a fresh scan.
        }
        answer = { ok, cmd, output: run.stdout, error: ok ? null : exitError(run, record.cancelled), exitCode: run.exitCode, tools };
      }
    }
  } catch (e) {
    answer = { ok: false, cmd: null, output: '', error: e.message, exitCode: null, tools: null };
  } finally {
    ops.running.delete(operationId);
  }
  stream({ result: answer });
  return answer;
}

// Stops a running operation: its command's processes get SIGTERM, and its answer says so.
export async function cancelToolOperation(state, deviceId, operationId) {
  const record = toolOpsState(state).running.get(operationId);
  if (!record || record.deviceId !== deviceId) throw new Error('No such operation is running');
  record.cancelled = true;
  // Before the run has started, its start kills it.
  if (record.started) await killRun(state, deviceId, record.started.shellPid);
}

async function killRun(state, deviceId, shellPid) {
  if (!Number.isInteger(shellPid) || shellPid <= 0) return;
  await runOnAgent(state, deviceId, `pkill -TERM -P ${shellPid}`, { timeoutMs: 10_000 });
}
