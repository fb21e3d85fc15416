// The todo browser's resource socket "/ws/v2/resource": one per todo whose browser the web UI
// serves, identified by the todo id of its address. It authenticates as the frontend socket does
// (cookie, or "&token=" for a bearer token), is registered with "RESOURCE_CONNECTED" and carries
// the agent's CDP requests to the web UI and the answers and events back. The fixture pages the
// agent browses are served on a second loopback port (info.pagesPort).
//
// Controls (todoId: a todo id; without one, the latest browser):
//   resource.browsers                      -> {browsers: [{todoId, fingerprint, connectionToken, cdpToken,
//                                              resourceId, bearer, open, connections}]}
//   resource.wait {todoId?, ms?}           -> waits (bounded) for an open socket of that todo
//   resource.request {todoId?, method, params?, ms?} -> the CDP_RESPONSE payload {success, result|error}
//   resource.events {todoId?, method?}     -> {events}: the CDP_EVENT payloads received
//   resource.waitEvent {todoId?, method, count?, ms?} -> {events}: waits (bounded) for that many
//   resource.tabs {todoId?}                -> {tabs, received}: the last RESOURCE_TABS list, and how many came
//   resource.error {todoId?, message}      sends ERROR
//   resource.close {todoId?, code, reason} a clean close with that code
//   resource.refuse {on, status?}          while on, upgrades are refused with that HTTP status (503)
import crypto from 'node:crypto';
import { WebSocketServer } from 'ws';
import { socketSessionOf } from './web-auth.js';
import { servePages } from '../fixtures/pages.js';

const PATH = '/ws/v2/resource';
const MAX_BROWSERS = 256;
const MAX_KEPT = 5000;
const MAX_WAIT_MS = 60_000;

export function resourceState(state) {
  state.resource ??= {
    browsers: new Map(), // todoId -> browser
    latest: null,
    refuse: null, // HTTP status while upgrades are refused
    waiters: new Set(),
    listeners: new Set(), // in-process callers' (todoId, CDP_EVENT payload) callbacks
    nextRequest: 1,
    summary() {
      return { browsers: this.browsers.size };
    },
  };
  return state.resource;
}

function pick(rs, todoId) {
  const b = todoId ? rs.browsers.get(todoId) : rs.latest;
  if (!b) throw new Error(`no resource socket ${todoId ?? '(none yet)'}`);
  return b;
}

// Resolves when `ready()` gives a value; every message and connection re-checks it.
function waitFor(rs, ready, ms, what) {
  return new Promise((resolve, reject) => {
    const check = () => {
      let value;
      try {
        value = ready();
      } catch {
        value = undefined;
      }
      if (value === undefined) return;
      done();
      resolve(value);
    };
    const timer = setTimeout(() => {
      done();
      reject(new Error(`no ${what} within ${ms} ms`));
    }, Math.min(ms, MAX_WAIT_MS));
    const done = () => {
      clearTimeout(timer);
      rs.waiters.delete(check);
    };
    rs.waiters.add(check);
    check();
  });
}

const wake = (rs) => {
  for (const w of [...rs.waiters]) w();
};

// One CDP request to a todo's browser, answered by its CDP_RESPONSE (also for in-process callers,
// such as the benches).
export function resourceRequest(state, { todoId, method, params, ms = 30_000 }) {
  const rs = resourceState(state);
  const b = pick(rs, todoId);
  if (!b.open) throw new Error(`resource socket of ${b.todoId} is closed`);
  const requestId = `req-${rs.nextRequest++}`;
  const payload = params === undefined ? { requestId, method } : { requestId, method, params };
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      b.pending.delete(requestId);
      reject(new Error(`no answer to ${method} within ${ms} ms`));
    }, Math.min(ms, MAX_WAIT_MS));
    b.pending.set(requestId, (answer) => {
      clearTimeout(timer);
      resolve(answer);
    });
    b.ws.send(JSON.stringify({ type: 'CDP_REQUEST', payload }));
  });
}

// Every CDP_EVENT of every browser as it arrives, for in-process callers (a relay that gives a
// standard CDP client the browser); answers a function that stops it.
export function onResourceEvent(state, listener) {
  const rs = resourceState(state);
  rs.listeners.add(listener);
  return () => rs.listeners.delete(listener);
}

const keep = (list, item) => {
  list.push(item);
  if (list.length > MAX_KEPT) list.splice(0, list.length - MAX_KEPT);
};

export async function attach(ctx) {
  const rs = resourceState(ctx.state);
  const wss = new WebSocketServer({ noServer: true, maxPayload: 64 * 1024 * 1024 });

  ctx.upgrade((req, socket, head, url) => {
    if (url.pathname !== PATH) return false;
    const reject = (status, text) => socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\n\r\n`);
    if (rs.refuse) {
      reject(rs.refuse, 'Refused');
      return true;
    }
    const todoId = url.searchParams.get('todoId');
    socketSessionOf(ctx.state, req, url)
      .then((session) => {
        if (!session) return reject(401, 'Unauthorized');
        if (!todoId || (!rs.browsers.has(todoId) && rs.browsers.size >= MAX_BROWSERS)) return reject(400, 'Bad Request');
        wss.handleUpgrade(req, socket, head, (ws) => serve(ws, session, url, todoId));
      })
      .catch(() => socket.destroy());
    return true;
  });

  function serve(ws, session, url, todoId) {
    const connectionToken = url.searchParams.get('cdpToken');
    let b = rs.browsers.get(todoId);
    if (b?.open) b.ws.terminate();
    if (!b || b.connectionToken !== connectionToken) {
      b = { todoId, connectionToken, cdpToken: `cdp-${crypto.randomBytes(12).toString('hex')}`, resourceId: `res-${crypto.randomUUID()}`, events: [], tabs: [], connections: 0 };
    }
    Object.assign(b, {
      ws,
      open: true,
      userId: session.user.id,
      fingerprint: url.searchParams.get('fingerprint'),
      bearer: url.searchParams.get('token'),
      pending: new Map(),
      connections: b.connections + 1,
    });
    rs.browsers.set(todoId, b);
    rs.latest = b;
    ctx.log('resource socket', todoId);
    const self = b;
    ws.on('message', (data) => {
      let msg;
      try {
        msg = JSON.parse(String(data));
      } catch {
        return;
      }
      const p = msg?.payload ?? {};
      if (msg.type === 'CDP_RESPONSE') {
        const answer = self.pending.get(p.requestId);
        self.pending.delete(p.requestId);
        answer?.(p);
      } else if (msg.type === 'CDP_EVENT') {
        keep(self.events, p);
        for (const listener of [...rs.listeners]) listener(self.todoId, p);
      }
      else if (msg.type === 'RESOURCE_TABS') keep(self.tabs, p.tabs ?? []);
      wake(rs);
    });
    ws.on('close', () => {
      if (self.ws !== ws) return;
      self.open = false;
      for (const answer of self.pending.values()) answer({ success: false, error: 'resource socket closed' });
      self.pending.clear();
      wake(rs);
    });
    ws.on('error', () => {});
    ws.send(JSON.stringify({ type: 'RESOURCE_CONNECTED', payload: { cdpToken: self.cdpToken, resourceId: self.resourceId } }));
    wake(rs);
  }

  ctx.control('resource.browsers', () => ({
    browsers: [...rs.browsers.values()].map((b) => ({
      todoId: b.todoId,
      fingerprint: b.fingerprint,
      connectionToken: b.connectionToken,
      cdpToken: b.cdpToken,
      resourceId: b.resourceId,
      bearer: b.bearer,
      open: b.open,
      connections: b.connections,
    })),
  }));
  ctx.control('resource.wait', ({ todoId, ms = 20_000 }) =>
    waitFor(rs, () => (pick(rs, todoId).open ? { ok: true, todoId: pick(rs, todoId).todoId } : undefined), ms, `resource socket ${todoId ?? ''}`),
  );
  ctx.control('resource.request', (body) => resourceRequest(ctx.state, body));
  ctx.control('resource.events', ({ todoId, method }) => ({ events: pick(rs, todoId).events.filter((e) => !method || e.method === method) }));
  ctx.control('resource.waitEvent', ({ todoId, method, count = 1, ms = 20_000 }) =>
    waitFor(
      rs,
      () => {
        const events = pick(rs, todoId).events.filter((e) => e.method === method);
        return events.length >= count ? { events } : undefined;
      },
      ms,
      `${count} × ${method}`,
    ),
  );
  ctx.control('resource.tabs', ({ todoId }) => {
    const b = pick(rs, todoId);
    return { tabs: b.tabs.at(-1) ?? null, received: b.tabs.length };
  });
  ctx.control('resource.error', ({ todoId, message = 'error' }) => {
    pick(rs, todoId).ws.send(JSON.stringify({ type: 'ERROR', payload: { message } }));
    return { ok: true };
  });
  ctx.control('resource.close', ({ todoId, code = 1000, reason = '' }) => {
    pick(rs, todoId).ws.close(code, reason);
    return { ok: true };
  });
  ctx.control('resource.refuse', ({ on, status = 503 }) => {
    rs.refuse = on ? status : null;
    return { ok: true };
  });

  const pages = await servePages(ctx.opts.pagesPort ?? 0, ctx.opts.host);
  ctx.state.info = { ...ctx.state.info, pagesPort: pages.port };
  ctx.onClose(pages.close);
}
