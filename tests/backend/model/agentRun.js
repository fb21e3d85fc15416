// A command run on a user's machine through its enrolled bridge agent: one "run" message, and
// the agent's run_started, output and step_done frames (or its error frame) gathered into the
// answer device.exec gives. Nothing here logs the command or its output.
import crypto from 'node:crypto';
import { StringDecoder } from 'node:string_decoder';
import { agentOf } from '../channels/bridge.js';

// How long past the run's own limit the agent may take to report the step's end.
const REPORT_GRACE_MS = 10_000;

export const hasAgent = (state, deviceId) => agentOf(state, deviceId) !== null;

// The runs waiting on each connection, told once when it closes (one listener per connection,
// however many runs are waiting on it).
const waiting = new WeakMap();
function onAgentClose(agent, fn) {
  let fns = waiting.get(agent);
  if (!fns) {
    fns = new Set();
    waiting.set(agent, fns);
    agent.ws.once('close', () => {
      for (const f of fns) f();
    });
  }
  fns.add(fn);
  return () => fns.delete(fn);
}

// Runs `cmd` in a one-shot shell on the device's newest authenticated agent. Resolves
// {exitCode, stdout, timedOut, truncated} (terminal line ends "\r\n" read as "\n"); rejects when
// no agent is connected, the agent refuses the run, or its connection ends first.
// `onOutput(text)` sees the output as it arrives; `onStarted(frame)` the agent's run_started.
export function runOnAgent(state, deviceId, cmd, { timeoutMs = 10_000, onOutput, onStarted } = {}) {
  const agent = agentOf(state, deviceId);
  if (!agent) return Promise.reject(new Error('The machine is not connected'));
  const blockId = `exec-${crypto.randomBytes(12).toString('hex')}`;
  const decoder = new StringDecoder('utf8');
  const chunks = [];
  let sessionId = null;
  return new Promise((resolve, reject) => {
    const listeners = state.bridge.listeners;
    const finish = (fn, value) => {
      listeners.delete(onFrame);
      forget();
      clearTimeout(timer);
      fn(value);
    };
    const stdout = () => (chunks.join('') + decoder.end()).replace(/\r\n/g, '\n');
    const onFrame = (conn, msg) => {
      if (conn !== agent || !msg || typeof msg !== 'object') return;
      const mine = msg.blockId === blockId || (sessionId !== null && msg.sessionId === sessionId && msg.blockId === undefined);
      if (!mine) return;
      if (msg.type === 'run_started') {
        sessionId = msg.sessionId;
        onStarted?.(msg);
      }
      else if (msg.type === 'output' && typeof msg.data === 'string') {
        const text = decoder.write(Buffer.from(msg.data, 'base64'));
        chunks.push(text);
        if (text && onOutput) onOutput(text.replace(/\r\n/g, '\n'));
      } else if (msg.type === 'step_done') {
        finish(resolve, { exitCode: typeof msg.exitCode === 'number' ? msg.exitCode : null, stdout: stdout(), timedOut: !!msg.timedOut, truncated: !!msg.truncated });
      } else if (msg.type === 'error') {
        finish(reject, new Error(`${msg.code ?? 'ERROR'}: ${msg.message ?? 'the agent refused the run'}`));
      }
    };
    const onClose = () => finish(reject, new Error('The machine disconnected during the run'));
    const timer = setTimeout(() => finish(resolve, { exitCode: null, stdout: stdout(), timedOut: true, truncated: false }), timeoutMs + REPORT_GRACE_MS);
    listeners.add(onFrame);
    const forget = onAgentClose(agent, onClose);
    agent.send({ type: 'run', blockId, cmdB64: Buffer.from(cmd, 'utf8').toString('base64'), timeoutMs, noInput: true, output: 'raw' });
  });
}
