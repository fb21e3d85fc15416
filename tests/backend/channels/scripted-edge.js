// The user's machine as the web UI's device calls see it, played by a script: a tab's
// FUNCTION_CALL_REQUEST_FRONT "execute_shell_command" and "read_file_base64" are answered here
// as FUNCTION_CALL_RESULT_FRONT, for any machine (device or edge) of the tab's user. Files are
// made of a size and a byte pattern, so tests can ask for megabytes without sending them.
//
// Controls:
//   edge.files {files: {path: {text?, size?}}} replaces the machine's files; a sized file holds
//                                   the bytes i % 251
//   edge.grow {path, by, afterReads} the file gets `by` more bytes once that many reads of it
//                                   were answered
//   edge.readDelay {ms}             every read answers after ms (so reads overlap)
//   edge.reads                      -> {reads: [{path, offset, length, rootPath}], maxInFlight}
//   edge.commands {answers: {cmd: {result?, timedOut?, awaitingInput?, success?, error?}}}
//                                   what a command answers (default: {result: "ran: {cmd}"})
//   edge.ran                        -> {commands: [{machineId, cmd, timeout}]}
import { modelState } from '../model/index.js';
import { onFrontendMessage } from './web-frontend.js';

const MAX_CHUNK = 8 * 1024 * 1024;

function patterned(size) {
  const out = Buffer.alloc(size);
  for (let i = 0; i < size; i++) out[i] = i % 251;
  return out;
}

function ownsMachine(store, userId, id) {
  const m = store.edges.get(id) ?? store.devices.get(id);
  return !!m && m.userId === userId;
}

export function attach(ctx) {
  const store = () => modelState(ctx.state).store;
  const edge = {
    files: new Map(), // path -> Buffer
    growth: new Map(), // path -> {by, afterReads, done}
    readCounts: new Map(),
    reads: [],
    inFlight: 0,
    maxInFlight: 0,
    readDelay: 0,
    answers: {},
    ran: [],
  };
  ctx.state.scriptedEdge = edge;

  const answer = (tab, requestId, payload) => tab.open && tab.ws.send(JSON.stringify({ type: 'FUNCTION_CALL_RESULT_FRONT', payload: { requestId, ...payload } }));

  function readFile(args) {
    const path = typeof args.path === 'string' ? args.path : '';
    const offset = Number.isInteger(args.offset) ? args.offset : 0;
    const length = Math.min(Number.isInteger(args.length) ? args.length : MAX_CHUNK, MAX_CHUNK);
    edge.reads.push({ path, offset, length, rootPath: args.rootPath ?? null });
    const file = edge.files.get(path);
    if (!file) return { error: `No such file: ${path}` };
    const n = (edge.readCounts.get(path) ?? 0) + 1;
    edge.readCounts.set(path, n);
    const slice = file.subarray(offset, offset + length);
    const out = { dataB64: slice.toString('base64'), totalSize: file.length, eof: offset + slice.length >= file.length };
    const grow = edge.growth.get(path);
    if (grow && !grow.done && n >= grow.afterReads) {
      grow.done = true;
      edge.files.set(path, Buffer.concat([file, patterned(grow.by)]));
    }
    return out;
  }

  onFrontendMessage(ctx.state, (tab, msg) => {
    if (msg.type !== 'FUNCTION_CALL_REQUEST_FRONT') return;
    const { requestId, edgeId, functionName, args = {} } = msg.payload ?? {};
    if (functionName !== 'execute_shell_command' && functionName !== 'read_file_base64') return;
    if (!ownsMachine(store(), tab.userId, edgeId)) return answer(tab, requestId, { success: false, error: `Unknown machine ${edgeId}` });
    if (functionName === 'execute_shell_command') {
      const cmd = String(args.cmd ?? '');
      edge.ran.push({ machineId: edgeId, cmd, timeout: args.timeout });
      const a = edge.answers[cmd] ?? { result: `ran: ${cmd}` };
      if (a.success === false) return answer(tab, requestId, { success: false, error: a.error });
      return answer(tab, requestId, { success: true, result: { result: a.result, timedOut: !!a.timedOut, awaitingInput: !!a.awaitingInput } });
    }
    edge.inFlight++;
    edge.maxInFlight = Math.max(edge.maxInFlight, edge.inFlight);
    setTimeout(() => {
      edge.inFlight--;
      answer(tab, requestId, { success: true, result: readFile(args) });
    }, edge.readDelay);
  });

  ctx.control('edge.files', ({ files = {} }) => {
    edge.files.clear();
    edge.growth.clear();
    edge.readCounts.clear();
    for (const [path, f] of Object.entries(files)) {
      edge.files.set(path, typeof f.text === 'string' ? Buffer.from(f.text, 'utf8') : typeof f.b64 === 'string' ? Buffer.from(f.b64, 'base64') : patterned(Number(f.size) || 0));
    }
    edge.reads = [];
    edge.maxInFlight = 0;
    return { files: [...edge.files].map(([path, b]) => ({ path, size: b.length })) };
  });
  ctx.control('edge.grow', ({ path, by, afterReads = 1 }) => {
    edge.growth.set(path, { by: Number(by), afterReads: Number(afterReads), done: false });
    return { ok: true };
  });
  ctx.control('edge.readDelay', ({ ms = 0 }) => {
    edge.readDelay = Math.max(0, Math.min(Number(ms) || 0, 5000));
    return { ok: true };
  });
  ctx.control('edge.reads', () => ({ reads: edge.reads, maxInFlight: edge.maxInFlight }));
  ctx.control('edge.commands', ({ answers = {} }) => {
    edge.answers = answers;
    return { ok: true };
  });
  ctx.control('edge.ran', () => ({ commands: edge.ran }));
}
