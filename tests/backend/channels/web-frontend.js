// The web UI's realtime socket "/ws/v1/frontend": one per page, identified by its tab id. A
// browser authenticates with its session cookie, a native shell with "&token=" (the bearer
// session token), both checked against Better Auth's sessions as the RPC is. The socket is
// confirmed with "connected_frontend" and answers {"type":"PING"} with {"type":"PONG"}.
//
// Controls (tab: a tab id; without one, the latest socket):
//   frontend.tabs                         -> {tabs: [{tabId, userId, platform, kind, bearer, confirmed, open,
//                                            todos, projects}]}: bearer is the URL's token, if any
//   frontend.withholdConfirmation {on}    new sockets get no "connected_frontend" while on
//   frontend.confirm {tab}                sends the confirmation now
//   frontend.ignorePings {on, tab?}       PINGs go unanswered (one tab, or every socket from now on)
//   frontend.close {tab, code, reason}    a clean close with that code
//   frontend.drop {tab}                   the TCP connection is cut without a close frame
//   frontend.push {tab?, userId?, message} a message to one tab, or to every socket of a user
//   frontend.sent {tab}                   -> {messages: [...]}: what the tab sent (PINGs included)
//   frontend.wait {tab?, type, count?, ms?} -> {messages}: waits (bounded) until the tab sent that many
//   frontend.callAgent {tab?, functionName, args?, agentId?, edgeId?, ms?} -> the tab's
//                                         "FUNCTION_CALL_RESULT_AGENT" payload for an agent's
//                                         capability request pushed to it (bounded wait)
// Each socket is registered with the model (model/store.js), which binds it to todos and projects
// and publishes to it.
import { WebSocketServer } from 'ws';
import { socketSessionOf } from './web-auth.js';
import { modelState } from '../model/index.js';
import { registerFrontend, unregisterFrontend } from '../model/store.js';
import { randomUUID } from 'node:crypto';

const PATH = '/ws/v1/frontend';
const MAX_TABS = 256;
const MAX_SENT = 2000;
const MAX_WAIT_MS = 20_000;

function frontendState(state) {
  state.frontend ??= {
    tabs: new Map(), // tabId -> tab
    latest: null,
    withhold: false,
    ignorePings: false,
    // Other channels' handlers of what the tabs send: (tab, message).
    handlers: new Set(),
    summary() {
      return { tabs: this.tabs.size };
    },
  };
  return state.frontend;
}

export function frontendPublish(state, filter, message) {
  let n = 0;
  for (const tab of frontendState(state).tabs.values()) {
    if (!tab.open) continue;
    if (filter.tabId && tab.tabId !== filter.tabId) continue;
    if (filter.userId && tab.userId !== filter.userId) continue;
    if (filter.projectId && !tab.binding?.projects.has(filter.projectId)) continue;
    if (filter.todoId && !tab.binding?.todos.has(filter.todoId)) continue;
    tab.ws.send(JSON.stringify(message));
    n++;
  }
  return n;
}

// Pushes an agent's capability request to one tab and resolves with the tab's answer payload;
// rejects when the tab is not open or does not answer within ms.
export function callFrontendAgent(state, tabId, { functionName, args = {}, agentId = 'agent-standin', edgeId = 'edge-standin' }, ms = 10_000) {
  const fe = frontendState(state);
  const tab = tabId ? fe.tabs.get(tabId) : fe.latest;
  if (!tab || !tab.open) return Promise.reject(new Error(`frontend socket ${tabId ?? '(none yet)'} is not open`));
  const requestId = randomUUID();
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      fe.handlers.delete(listen);
      reject(new Error(`no answer to ${functionName} within ${ms} ms`));
    }, Math.min(ms, MAX_WAIT_MS));
    const listen = (from, msg) => {
      if (from !== tab || msg.type !== 'FUNCTION_CALL_RESULT_AGENT' || msg.payload?.requestId !== requestId) return;
      clearTimeout(timer);
      fe.handlers.delete(listen);
      resolve(msg.payload);
    };
    fe.handlers.add(listen);
    tab.ws.send(JSON.stringify({ type: 'FUNCTION_CALL_REQUEST_AGENT', payload: { requestId, agentId, edgeId, functionName, args } }));
  });
}

export function onFrontendMessage(state, fn) {
  frontendState(state).handlers.add(fn);
}

function confirm(tab) {
  if (tab.confirmed || !tab.open) return;
  tab.confirmed = true;
  tab.ws.send(JSON.stringify({ type: 'connected_frontend', payload: { tabId: tab.tabId, userId: tab.userId } }));
}

export function attach(ctx) {
  const fe = frontendState(ctx.state);
  const wss = new WebSocketServer({ noServer: true, maxPayload: 16 * 1024 * 1024 });
  const waiters = new Set();

  const pick = (tab) => {
    const t = tab ? fe.tabs.get(tab) : fe.latest;
    if (!t) throw new Error(`no frontend socket ${tab ?? '(none yet)'}`);
    return t;
  };
  const wake = () => {
    for (const w of waiters) w();
  };

  ctx.upgrade((req, socket, head, url) => {
    if (url.pathname !== PATH) return false;
    const tabId = url.searchParams.get('tabId');
    socketSessionOf(ctx.state, req, url)
      .then((session) => {
        if (!session || !tabId || fe.tabs.size >= MAX_TABS) {
          socket.end(`HTTP/1.1 ${session ? 400 : 401} ${session ? 'Bad Request' : 'Unauthorized'}\r\nConnection: close\r\n\r\n`);
          return;
        }
        wss.handleUpgrade(req, socket, head, (ws) => serve(ws, session, url));
      })
      .catch(() => socket.destroy());
    return true;
  });

  function serve(ws, session, url) {
    const tabId = url.searchParams.get('tabId');
    const previous = fe.tabs.get(tabId);
    const tab = {
      tabId,
      userId: session.user.id,
      platform: url.searchParams.get('platform'),
      kind: url.searchParams.get('kind'),
      bearer: url.searchParams.get('token'),
      ws,
      open: true,
      confirmed: false,
      ignorePings: fe.ignorePings,
      sent: previous ? previous.sent : [],
    };
    if (previous?.open) previous.ws.terminate();
    // The model binds todos and projects to the tab (todo.subscribe, project.subscribe) and
    // publishes its changes through it.
    const store = modelState(ctx.state).store;
    registerFrontend(store, tabId, { userId: tab.userId, send: (m) => tab.open && ws.send(JSON.stringify(m)) });
    tab.binding = store.frontends.get(tabId);
    fe.tabs.set(tabId, tab);
    fe.latest = tab;
    ctx.log('frontend socket', tabId);
    ws.on('message', (data, isBinary) => {
      if (isBinary) {
        tab.sent.push({ binary: data.length });
      } else {
        let msg;
        try {
          msg = JSON.parse(String(data));
        } catch {
          msg = { unparsable: String(data).slice(0, 200) };
        }
        tab.sent.push(msg);
        if (msg.type === 'PING' && !tab.ignorePings) ws.send(JSON.stringify({ type: 'PONG' }));
        for (const fn of fe.handlers) fn(tab, msg);
      }
      if (tab.sent.length > MAX_SENT) tab.sent.splice(0, tab.sent.length - MAX_SENT);
      wake();
    });
    ws.on('close', () => {
      tab.open = false;
      if (store.frontends.get(tabId) === tab.binding) unregisterFrontend(store, tabId);
      wake();
    });
    ws.on('error', () => {});
    if (!fe.withhold) confirm(tab);
    wake();
  }

  ctx.control('frontend.tabs', () => ({
    tabs: [...fe.tabs.values()].map((t) => ({
      tabId: t.tabId,
      userId: t.userId,
      platform: t.platform,
      kind: t.kind,
      bearer: t.bearer,
      confirmed: t.confirmed,
      open: t.open,
      todos: [...(t.binding?.todos ?? [])],
      projects: [...(t.binding?.projects ?? [])],
    })),
  }));
  ctx.control('frontend.withholdConfirmation', ({ on }) => {
    fe.withhold = !!on;
    return { ok: true };
  });
  ctx.control('frontend.confirm', ({ tab }) => {
    confirm(pick(tab));
    return { ok: true };
  });
  ctx.control('frontend.ignorePings', ({ on, tab }) => {
    if (tab) pick(tab).ignorePings = !!on;
    else {
      fe.ignorePings = !!on;
      for (const t of fe.tabs.values()) t.ignorePings = !!on;
    }
    return { ok: true };
  });
  ctx.control('frontend.close', ({ tab, code = 1000, reason = '' }) => {
    pick(tab).ws.close(code, reason);
    return { ok: true };
  });
  ctx.control('frontend.drop', ({ tab }) => {
    pick(tab).ws.terminate();
    return { ok: true };
  });
  ctx.control('frontend.push', ({ tab, userId, message }) => {
    if (!message || typeof message.type !== 'string') throw new Error('message needs a type');
    if (userId) return { delivered: frontendPublish(ctx.state, { userId }, message) };
    const t = pick(tab);
    if (!t.open) throw new Error(`frontend socket ${t.tabId} is closed`);
    t.ws.send(JSON.stringify(message));
    return { delivered: 1 };
  });
  ctx.control('frontend.sent', ({ tab }) => ({ messages: pick(tab).sent }));
  ctx.control('frontend.callAgent', ({ tab, functionName, args, agentId, edgeId, ms }) => {
    if (typeof functionName !== 'string') throw new Error('functionName is required');
    return callFrontendAgent(ctx.state, tab, { functionName, args, agentId, edgeId }, ms);
  });
  ctx.control('frontend.wait', ({ tab, type, count = 1, ms = 5000 }) => {
    const matches = () => {
      const t = tab ? fe.tabs.get(tab) : fe.latest;
      return t ? t.sent.filter((m) => m.type === type) : [];
    };
    return new Promise((resolve, reject) => {
      const check = () => {
        const found = matches();
        if (found.length < count) return;
        done();
        resolve({ messages: found });
      };
      const timer = setTimeout(() => {
        done();
        reject(new Error(`no ${count} × ${type} within ${ms} ms`));
      }, Math.min(ms, MAX_WAIT_MS));
      const done = () => {
        clearTimeout(timer);
        waiters.delete(check);
      };
      waiters.add(check);
      check();
    });
  });
}
