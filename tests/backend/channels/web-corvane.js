// The assistant's endpoints under "/api/v1": the language model (answers from a script the test
// sets, tool calls included), the server voice (a short WAV made here), the speech usage and the
// speech-recognition token. Every call needs one of the user's API keys in "x-api-key" (or
// "Authorization: Bearer {key}"). HEAD answers 204 so the page's warm-up pings can be counted.
// The turns the assistant writes over the frontend socket (payloads marked `orchestrator`) are
// recorded and applied to the thread todo's messages, so a reload reads them back.
//
// Controls:
//   corvane.script {replies: [{text?, toolCalls?: [{id?, name, args}]}], fallback?}
//                                      the model's next answers, in order (then the fallback, or
//                                      {text "Okay."}); replaces what was left
//   corvane.calls                       -> {llm: [{messages, tools, model}], tts, usage, token, pings}
//   corvane.writes {tab?}               -> {writes: [{type, payload}]}: the assistant's socket writes
//   corvane.fail {endpoint, status?}    the next call of that endpoint ("llm", "tts", "token") fails
//   corvane.reset                       clears the script, the records and the failures
//   The speech token ("/api/v1/stt/token?provider=soniox|deepgram") is one the provider stand-ins
//   of web-stt.js accept for that provider.
//   feed.push {userId?, projectId, kind, todoId?, title?, message?}  adds a notification feed entry
//   device.execReply {exitCode?, stdout?, timedOut?}  what device.exec answers from now on
import { randomBytes } from 'node:crypto';
import { corsHeaders, handlePreflight } from './web-cors.js';
import { onFrontendMessage } from './web-frontend.js';
import { modelState } from '../model/index.js';

const MAX_KEPT = 2000;
const TURN_TYPES = new Set(['todo:msg_start', 'block:start_universal', 'block:message', 'block:end', 'BLOCK_UPDATE', 'todo:msg_done']);

export function corvaneState(state) {
  state.corvane ??= {
    replies: [],
    fallback: { text: 'Okay.' },
    calls: { llm: [], tts: 0, usage: 0, token: 0, pings: [] },
    writes: [],
    fail: new Map(),
    // Speech tokens issued, by token: the provider each is good for (the provider stand-ins
    // of web-stt.js take only these).
    sttTokens: new Map(),
    summary() {
      return { llmCalls: this.calls.llm.length, writes: this.writes.length };
    },
  };
  return state.corvane;
}

// A 0.1 s 440 Hz tone, 16-bit mono PCM at 16 kHz.
export function toneWav(seconds = 0.1, rate = 16_000) {
  const n = Math.round(seconds * rate);
  const buf = Buffer.alloc(44 + n * 2);
  buf.write('RIFF', 0);
  buf.writeUInt32LE(36 + n * 2, 4);
  buf.write('WAVEfmt ', 8);
  buf.writeUInt32LE(16, 16);
  buf.writeUInt16LE(1, 20);
  buf.writeUInt16LE(1, 22);
  buf.writeUInt32LE(rate, 24);
  buf.writeUInt32LE(rate * 2, 28);
  buf.writeUInt16LE(2, 32);
  buf.writeUInt16LE(16, 34);
  buf.write('data', 36);
  buf.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) buf.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate)), 44 + i * 2);
  return buf;
}

function keyOwner(store, req) {
  const auth = req.headers.authorization || '';
  const key = req.headers['x-api-key'] || (auth.startsWith('Bearer ') ? auth.slice(7) : '');
  if (!key) return null;
  for (const [userId, keys] of store.apiKeys) if (keys.some((k) => k.key === key)) return userId;
  return null;
}

// The thread todo's messages as the writes build them.
function applyWrite(store, msg) {
  const p = msg.payload ?? {};
  const todo = store.todos.get(p.todoId);
  if (!todo) return;
  const list = store.messages.get(todo.id) ?? [];
  store.messages.set(todo.id, list);
  let message = list.find((m) => m.id === p.messageId);
  if (!message && p.messageId) {
    message = { id: p.messageId, role: 'assistant', content: '', blockIds: [], createdAt: Date.now(), orchestrator: true };
    list.push(message);
  }
  if (!message) return;
  if (msg.type === 'block:start_universal' && !store.blocks.has(p.blockId)) {
    const { todoId, messageId, orchestrator, ...rest } = p;
    store.blocks.set(p.blockId, { ...rest, id: p.blockId, type: p.block_type, content: '', status: 'PENDING' });
    message.blockIds.push(p.blockId);
  } else if (msg.type === 'block:message') {
    const block = store.blocks.get(p.blockId);
    if (block) block.content += p.content ?? '';
    message.content += p.content ?? '';
  } else if (msg.type === 'BLOCK_UPDATE') {
    const block = store.blocks.get(p.blockId);
    if (block) {
      const { $append, ...updates } = p.updates ?? {};
      Object.assign(block, updates);
      for (const [k, v] of Object.entries($append ?? {})) block[k] = [...(block[k] ?? []), ...v];
    }
  }
  todo.lastActivityAt = Date.now();
}

export function attach(ctx) {
  const cv = corvaneState(ctx.state);
  const store = () => modelState(ctx.state).store;

  onFrontendMessage(ctx.state, (tab, msg) => {
    if (!TURN_TYPES.has(msg.type) || msg.payload?.orchestrator !== true) return;
    cv.writes.push({ tab: tab.tabId, type: msg.type, payload: msg.payload });
    if (cv.writes.length > MAX_KEPT) cv.writes.splice(0, cv.writes.length - MAX_KEPT);
    applyWrite(store(), msg);
  });

  ctx.control('corvane.script', ({ replies = [], fallback }) => {
    cv.replies = [...replies];
    if (fallback) cv.fallback = fallback;
    return { ok: true, queued: cv.replies.length };
  });
  ctx.control('corvane.calls', () => cv.calls);
  ctx.control('corvane.writes', ({ tab }) => ({ writes: cv.writes.filter((w) => !tab || w.tab === tab).map(({ type, payload }) => ({ type, payload })) }));
  ctx.control('corvane.fail', ({ endpoint, status = 500 }) => {
    cv.fail.set(endpoint, status);
    return { ok: true };
  });
  ctx.control('corvane.reset', () => {
    cv.replies = [];
    cv.fallback = { text: 'Okay.' };
    cv.calls = { llm: [], tts: 0, usage: 0, token: 0, pings: [] };
    cv.writes.length = 0;
    cv.fail.clear();
    return { ok: true };
  });
  ctx.control('device.execReply', (reply) => {
    store().execReply = reply;
    return { ok: true };
  });
  ctx.control('feed.push', ({ userId, projectId, kind = 'todo_done', todoId = null, title = null, message = null }) => {
    const s = store();
    s.feed ??= [];
    const owner = userId ?? [...s.members.get(projectId) ?? []][0]?.userId;
    const entry = { seq: s.feed.length + 1, userId: owner, projectId, kind, todoId, title, message, createdAt: Date.now(), seen: false, heard: false };
    s.feed.push(entry);
    return { entry };
  });

  const endpoints = {
    '/api/v1/llm': 'llm',
    '/api/v1/stt/tts': 'tts',
    '/api/v1/stt/usage': 'usage',
    '/api/v1/stt/token': 'token',
  };
  ctx.route(async (req, res, url) => {
    const endpoint = endpoints[url.pathname];
    if (!endpoint) return false;
    if (handlePreflight(req, res)) return true;
    const cors = corsHeaders(req);
    if (req.method === 'HEAD') {
      cv.calls.pings.push(endpoint);
      res.writeHead(204, cors);
      res.end();
      return true;
    }
    const userId = keyOwner(store(), req);
    if (!userId) {
      ctx.sendJson(res, 401, { error: 'Invalid API key' }, cors);
      return true;
    }
    const failure = cv.fail.get(endpoint);
    if (failure) {
      cv.fail.delete(endpoint);
      ctx.sendJson(res, failure, { error: `${endpoint} failed` }, cors);
      return true;
    }
    const text = await ctx.readBody(req).catch(() => '');
    let body = {};
    try {
      body = text ? JSON.parse(text) : {};
    } catch {
      ctx.sendJson(res, 400, { error: 'Invalid JSON' }, cors);
      return true;
    }
    if (endpoint === 'llm') {
      cv.calls.llm.push({ messages: body.messages ?? [], tools: (body.tools ?? []).map((t) => t.name), model: body.model ?? null });
      const reply = cv.replies.length ? cv.replies.shift() : cv.fallback;
      const toolCalls = (reply.toolCalls ?? []).map((c, i) => ({ id: c.id ?? `call_${cv.calls.llm.length}_${i}`, name: c.name, args: c.args ?? {} }));
      ctx.sendJson(res, 200, { text: reply.text ?? '', toolCalls }, cors);
    } else if (endpoint === 'tts') {
      cv.calls.tts++;
      const wav = toneWav();
      res.writeHead(200, { ...cors, 'content-type': 'audio/wav', 'content-length': wav.length });
      res.end(wav);
    } else if (endpoint === 'usage') {
      cv.calls.usage++;
      ctx.sendJson(res, 200, { secondsUsed: 0, secondsLimit: 3600 }, cors);
    } else {
      cv.calls.token++;
      const provider = url.searchParams.get('provider') || 'soniox';
      if (provider !== 'soniox' && provider !== 'deepgram') {
        ctx.sendJson(res, 400, { error: `Unknown speech provider ${provider}` }, cors);
        return true;
      }
      const token = `stt_${provider}_${randomBytes(12).toString('hex')}`;
      cv.sttTokens.set(token, provider);
      if (cv.sttTokens.size > MAX_KEPT) cv.sttTokens.delete(cv.sttTokens.keys().next().value);
      ctx.sendJson(res, 200, { token, provider, expiresAt: Date.now() + 10 * 60_000 }, cors);
    }
    return true;
  });
}
