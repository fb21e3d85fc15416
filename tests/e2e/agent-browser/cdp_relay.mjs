// A CDP endpoint for standard clients in front of a todo's browser: each client message becomes
// a CDP request on the todo's resource socket (its session id passed as the request's
// `sessionId`, as the backend does), each answer goes back under the client's message id, and
// every CDP event of the browser goes to every connected client. The endpoint is
// ws://127.0.0.1:{port}/devtools/browser/{todoId}.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const backendDir = path.join(here, '../../backend');
const { WebSocketServer } = createRequire(path.join(backendDir, 'package.json'))('ws');
const { resourceRequest, onResourceEvent } = await import(path.join(backendDir, 'channels/web-resource.js'));

export async function startCdpRelay(state, todoId, { log = null } = {}) {
  const wss = new WebSocketServer({ host: '127.0.0.1', port: 0, path: `/devtools/browser/${todoId}` });
  await new Promise((resolve) => wss.once('listening', resolve));
  const clients = new Set();
  const stop = onResourceEvent(state, (from, event) => {
    if (from !== todoId) return;
    log?.push(['event', event.method, event.sessionId ?? '', JSON.stringify(event.params).slice(0, 160)]);
    const text = JSON.stringify(event.sessionId ? event : { method: event.method, params: event.params });
    for (const ws of clients) if (ws.readyState === ws.OPEN) ws.send(text);
  });
  wss.on('connection', (ws) => {
    clients.add(ws);
    ws.on('close', () => clients.delete(ws));
    ws.on('message', async (data) => {
      let msg;
      try {
        msg = JSON.parse(String(data));
      } catch {
        return;
      }
      const { id, method, sessionId } = msg;
      const params = sessionId ? { ...(msg.params ?? {}), sessionId } : (msg.params ?? {});
      log?.push(['request', method, sessionId ?? '']);
      let answer;
      try {
        answer = await resourceRequest(state, { todoId, method, params, ms: 45_000 });
      } catch (e) {
        answer = { success: false, error: e.message };
      }
      log?.push([answer.success ? 'answer' : 'error', method, answer.success ? '' : answer.error]);
      const reply = answer.success ? { id, result: answer.result ?? {} } : { id, error: { code: -32000, message: answer.error } };
      if (sessionId) reply.sessionId = sessionId;
      if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(reply));
    });
  });
  return {
    endpoint: `ws://127.0.0.1:${wss.address().port}/devtools/browser/${todoId}`,
    close: async () => {
      stop();
      for (const ws of clients) ws.terminate();
      await new Promise((resolve) => wss.close(resolve));
    },
  };
}
