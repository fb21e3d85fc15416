// Previews of a port on one of the user's machines, through that machine's bridge agent: the
// web UI asks the agent to register the port (FUNCTION_CALL_REQUEST_FRONT "preview_register_port",
// relayed as FUNCTION_CALL_REQUEST_AGENT), then POSTs "/cookie/v1/preview/session" {edgeId, port}
// for a tunnel address. Requests to that address ("/preview/<session>/...") are relayed to the
// agent as "preview:http_request" and answered from its "preview:http_response_chunk" messages.
//
// A machine is a device or an edge of the model (an edge stands for its device); its agent is
// the bridge connection that authenticated with that device id.
//
// Controls:
//   preview.sessions   -> {sessions: [{id, edgeId, port, userId, url}]}
import crypto from 'node:crypto';
import http from 'node:http';
import { modelState } from '../model/index.js';
import { agentOf } from './bridge.js';
import { onFrontendMessage } from './web-frontend.js';
import { sessionOf } from './web-auth.js';
import { corsHeaders, handlePreflight } from './web-cors.js';

const SESSION_PATH = '/cookie/v1/preview/session';
const TUNNEL = /^\/preview\/([0-9a-f]{32})(\/.*)?$/;
const CALL_TIMEOUT_MS = 30_000;
const FETCH_TIMEOUT_MS = 30_000;
const MAX_SESSIONS = 256;
const MAX_BODY = 4 * 1024 * 1024;
// Hop-by-hop headers stay with each hop; the agent sets its own Host.
const DROPPED = new Set(['connection', 'keep-alive', 'transfer-encoding', 'upgrade', 'te', 'trailer', 'host', 'content-length', 'proxy-connection']);

function proxyFixture(port, req, res, path) {
  const out = http.request({ host: '127.0.0.1', port, path, method: req.method, headers: { accept: req.headers.accept ?? '*/*' } }, (answer) => {
    res.writeHead(answer.statusCode ?? 502, answer.headers);
    answer.pipe(res);
  });
  out.on('error', () => {
    res.writeHead(502, { 'content-type': 'text/plain' });
    res.end('The fixture app did not answer');
  });
  req.pipe(out);
}

const newId = () => crypto.randomBytes(16).toString('hex');

// The device id behind a machine id of this user, or null.
function deviceOf(store, userId, machineId) {
  const edge = store.edges.get(machineId);
  if (edge && edge.userId === userId) return edge.deviceId ?? null;
  const device = store.devices.get(machineId);
  if (device && device.userId === userId) return device.id;
  return null;
}

export function attach(ctx) {
  const store = () => modelState(ctx.state).store;
  const sessions = new Map(); // id -> {id, edgeId, deviceId, port, userId, url}
  const calls = new Map(); // relayed request id -> {tab, requestId, timer}
  const fetches = new Map(); // preview request id -> {onChunk}

  ctx.state.bridge?.listeners.add((_conn, msg) => {
    const p = msg && msg.payload;
    if (!p || typeof p.requestId !== 'string') return;
    if (msg.type === 'FUNCTION_CALL_RESULT_AGENT') {
      const call = calls.get(p.requestId);
      if (!call) return;
      calls.delete(p.requestId);
      clearTimeout(call.timer);
      const answer = p.success ? { requestId: call.requestId, success: true, result: p.result } : { requestId: call.requestId, success: false, error: p.error };
      if (call.tab.open) call.tab.ws.send(JSON.stringify({ type: 'FUNCTION_CALL_RESULT_FRONT', payload: answer }));
    } else if (msg.type === 'preview:http_response_chunk') {
      fetches.get(p.requestId)?.onChunk(p);
    }
  });

  onFrontendMessage(ctx.state, (tab, msg) => {
    if (msg.type !== 'FUNCTION_CALL_REQUEST_FRONT' || msg.payload?.functionName !== 'preview_register_port') return;
    const { requestId, edgeId, args } = msg.payload;
    const fail = (error) => tab.ws.send(JSON.stringify({ type: 'FUNCTION_CALL_RESULT_FRONT', payload: { requestId, success: false, error } }));
    const deviceId = deviceOf(store(), tab.userId, edgeId);
    if (!deviceId) return fail(`Unknown machine ${edgeId}`);
    const agent = agentOf(ctx.state, deviceId);
    if (!agent) return fail('The machine is not connected');
    const relayed = newId();
    const timer = setTimeout(() => {
      calls.delete(relayed);
      fail('The machine did not answer');
    }, CALL_TIMEOUT_MS);
    calls.set(relayed, { tab, requestId, timer });
    agent.send({ type: 'FUNCTION_CALL_REQUEST_AGENT', payload: { requestId: relayed, edgeId, functionName: 'preview_register_port', args } });
  });

  ctx.route(async (req, res, url) => {
    if (url.pathname !== SESSION_PATH) return false;
    if (handlePreflight(req, res)) return true;
    const cors = corsHeaders(req);
    if (req.method !== 'POST') return ctx.sendJson(res, 405, { message: 'Method not allowed' }, cors), true;
    const session = await sessionOf(ctx.state, req);
    if (!session) return ctx.sendJson(res, 401, { message: 'Unauthorized' }, cors), true;
    let body;
    try {
      body = JSON.parse((await ctx.readBody(req, 4096)) || '{}');
    } catch {
      return ctx.sendJson(res, 400, { message: 'Invalid JSON' }, cors), true;
    }
    const { edgeId, port } = body ?? {};
    if (!Number.isInteger(port) || port < 1 || port > 65535) return ctx.sendJson(res, 400, { message: 'port must be an integer from 1 to 65535' }, cors), true;
    const deviceId = typeof edgeId === 'string' ? deviceOf(store(), session.user.id, edgeId) : null;
    if (!deviceId) return ctx.sendJson(res, 404, { message: 'Unknown machine' }, cors), true;
    if (sessions.size >= MAX_SESSIONS) sessions.delete(sessions.keys().next().value);
    const id = newId();
    const tunnel = { id, edgeId, deviceId, port, userId: session.user.id, url: `http://${req.headers.host}/preview/${id}/` };
    sessions.set(id, tunnel);
    ctx.sendJson(res, 200, { url: tunnel.url }, cors);
    return true;
  });

  ctx.route(async (req, res, url) => {
    const m = TUNNEL.exec(url.pathname);
    if (!m) return false;
    const tunnel = sessions.get(m[1]);
    const text = (status, message) => {
      res.writeHead(status, { 'content-type': 'text/plain; charset=utf-8' });
      res.end(message);
    };
    if (!tunnel) return text(404, 'No such preview'), true;
    const agent = agentOf(ctx.state, tunnel.deviceId);
    // Without a bridge agent, a machine's tunnel leads to the fixture web app (web-showblocks.js).
    if (!agent && ctx.state.previewFixture) return proxyFixture(ctx.state.previewFixture.port, req, res, (m[2] || '/') + url.search), true;
    if (!agent) return text(502, 'The machine is not connected'), true;
    let body;
    try {
      body = Buffer.from(await ctx.readBody(req, MAX_BODY), 'utf8');
    } catch {
      return text(413, 'Request body too large'), true;
    }
    const headers = {};
    for (const [name, value] of Object.entries(req.headers)) {
      if (!DROPPED.has(name) && typeof value === 'string') headers[name] = value;
    }
    const requestId = newId();
    const payload = { requestId, port: tunnel.port, method: req.method, path: (m[2] || '/') + url.search, headers };
    if (body.length) payload.bodyB64 = body.toString('base64');
    relay(requestId, res, text);
    agent.send({ type: 'preview:http_request', payload });
    return true;
  });

  // Writes the agent's chunks as the response, in their order, until the one marked done.
  function relay(requestId, res, text) {
    const waiting = new Map();
    let next = 0;
    const finish = () => {
      clearTimeout(timer);
      fetches.delete(requestId);
    };
    const timer = setTimeout(() => {
      finish();
      if (res.headersSent) res.destroy();
      else text(504, 'The machine did not answer in time');
    }, FETCH_TIMEOUT_MS);
    res.on('close', finish);
    const apply = (c) => {
      if (c.error) {
        finish();
        if (res.headersSent) res.destroy();
        else text(502, c.error);
        return;
      }
      if (c.seq === 0) {
        const head = { ...c.headers };
        if (c.setCookie) head['set-cookie'] = c.setCookie;
        res.writeHead(c.status, head);
      } else res.write(Buffer.from(c.bodyB64 ?? '', 'base64'));
      if (c.done) {
        finish();
        res.end();
      }
    };
    fetches.set(requestId, {
      onChunk(c) {
        if (!Number.isInteger(c.seq)) return;
        waiting.set(c.seq, c);
        while (waiting.has(next) && fetches.has(requestId)) {
          const chunk = waiting.get(next);
          waiting.delete(next++);
          apply(chunk);
        }
      },
    });
  }

  ctx.control('preview.sessions', () => ({ sessions: [...sessions.values()].map(({ deviceId, ...s }) => s) }));
}
