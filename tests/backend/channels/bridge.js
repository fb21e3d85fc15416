// The bridge agent's side of the backend: WebSocket "/ws/v2/bridge", every message one
// binary frame, Noise NX as responder (noise-nx.js), then JSON inside the transport.
//
// Controls (POST /__control/<name>):
//   bridge/seed      {devices:[{deviceId, secret}], sessionTokens:[...], greet:bool,
//                     staticKey:hex}         seeded credentials and behaviour
//   bridge/info      {}                      -> {publicKey, connections, accepted, attempts,
//                                            noiseFailures (messages that did not decrypt)}
//   bridge/push      {message}               send a JSON message to the newest agent
//   bridge/push-raw  {size}                  send one binary frame of that many zero bytes
//                                            (no Noise message: the size is what counts)
//   bridge/received  {clear:bool, omit:[type]} -> {messages:[...], closes:[{code, reason}]} what
//                                            agents sent as it arrived, repeats included (auth
//                                            redacted; frames of the omitted types left out
//                                            of the answer), and their CLOSEs
//   bridge/transcript {sessionId?, clear:bool} -> {sessions:[{sessionId, length, blocks:
//                                            {blockId: base64}, status, gaps, repeatedBytes,
//                                            statusRepeats}]} each session's output put back
//                                            together by offset, each byte once (transcript.js)
//   bridge/close     {code, reason}          WebSocket CLOSE to every agent
//   bridge/drop      {quiet}                 destroy every agent's TCP connection; with
//                                            quiet (ms), each once nothing has arrived on it
//                                            for that long and its kernel holds nothing unread
//                                            (at most 10 s later), so no byte the kernel
//                                            acknowledged is thrown away
//   bridge/down      {ms}                    refuse upgrades for that long
import fs from 'node:fs';
import { WebSocketServer } from 'ws';
import { NxResponder, keyPair, toHex, fromHex } from './noise-nx.js';
import { transcripts } from './transcript.js';

// What the kernel still holds between a loopback TCP socket and its peer: the bytes it took for
// this process and this process has not read (the socket's rx_queue in /proc/net/tcp or tcp6),
// and the bytes the peer wrote that are not yet here (the peer's own entry's tx_queue, once the
// peer is slow to be read). -1 when the socket is not listed there.
function unreadInKernel(sock) {
  const hex = (n) => n.toString(16).toUpperCase().padStart(4, '0');
  const here = `:${hex(sock.localPort)}`;
  const there = `:${hex(sock.remotePort)}`;
  let unread = -1;
  let unsent = 0;
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    for (const line of fs.readFileSync(table, 'utf8').split('\n').slice(1)) {
      const f = line.trim().split(/\s+/);
      if (f.length <= 4) continue;
      const [tx, rx] = f[4].split(':').map((q) => parseInt(q, 16));
      if (f[1].endsWith(here) && f[2].endsWith(there)) unread = rx;
      else if (f[1].endsWith(there) && f[2].endsWith(here)) unsent = tx;
    }
  }
  return unread < 0 ? -1 : unread + unsent;
}

// The newest authenticated agent of a device, or null.
export function agentOf(state, deviceId) {
  const conns = state.bridge ? [...state.bridge.conns] : [];
  return conns.filter((c) => c.authed && c.deviceId === deviceId && c.ws.readyState === 1).pop() ?? null;
}

export async function attach(ctx) {
  const wss = new WebSocketServer({ noServer: true, maxPayload: 8 * 1024 * 1024 });
  const st = {
    static: keyPair(),
    devices: new Map(),
    sessionTokens: new Set(),
    greet: true,
    conns: new Set(),
    received: [],
    closes: [],
    attempts: 0,
    accepted: 0,
    noiseFailures: 0,
    downUntil: 0,
    // Other channels' handlers of what authenticated agents send: (conn, message), each byte
    // of output and each status frame once.
    listeners: new Set(),
    transcripts: transcripts(),
    summary() {
      return {
        publicKey: toHex(this.static.publicKey),
        connections: this.conns.size,
        accepted: this.accepted,
        attempts: this.attempts,
        noiseFailures: this.noiseFailures,
      };
    },
  };
  ctx.state.bridge = st;
  const seedFrom = (seed) => {
    if (!seed) return;
    for (const d of seed.devices || []) st.devices.set(d.deviceId, d.secret);
    for (const t of seed.sessionTokens || []) st.sessionTokens.add(t);
    if (typeof seed.greet === 'boolean') st.greet = seed.greet;
    if (seed.staticKey) st.static = keyPair(fromHex(seed.staticKey));
  };
  seedFrom(ctx.state.seed && ctx.state.seed.bridge);

  ctx.upgrade((req, socket, head, url) => {
    if (url.pathname !== '/ws/v2/bridge') return false;
    st.attempts++;
    if (Date.now() < st.downUntil) {
      socket.destroy();
      return true;
    }
    wss.handleUpgrade(req, socket, head, (ws) => serve(ws));
    return true;
  });

  function serve(ws) {
    const conn = { ws, responder: new NxResponder({ staticKey: st.static }), cipher: null, authed: false, lastData: Date.now() };
    ws._socket.on('data', () => (conn.lastData = Date.now()));
    st.conns.add(conn);
    ws.on('close', (code, reason) => {
      st.conns.delete(conn);
      st.closes.push({ code, reason: reason.toString() });
    });
    ws.on('error', () => {});
    const send = (obj) => {
      const text = typeof obj === 'string' ? obj : JSON.stringify(obj);
      ws.send(Buffer.from(conn.cipher.send.encrypt(new Uint8Array(0), new TextEncoder().encode(text))));
    };
    conn.send = send;
    ws.on('message', (data, isBinary) => {
      if (!isBinary) return;
      const msg = new Uint8Array(data);
      try {
        if (!conn.cipher) {
          conn.responder.readMessage1(msg);
          ws.send(Buffer.from(conn.responder.writeMessage2()));
          conn.cipher = conn.responder.split();
          return;
        }
        const text = new TextDecoder().decode(conn.cipher.recv.decrypt(new Uint8Array(0), msg));
        let obj;
        try {
          obj = JSON.parse(text);
        } catch {
          obj = { unparsed: text };
        }
        if (!conn.authed && obj.type === 'auth') return authenticate(conn, obj);
        st.received.push(obj);
        ctx.log('bridge recv', text.slice(0, 200));
        if (!conn.authed) return;
        const fresh = st.transcripts.take(obj);
        if (fresh) for (const fn of st.listeners) fn(conn, fresh);
      } catch (e) {
        ctx.log('bridge noise failure', e.message);
        st.noiseFailures++;
        ws.close(1002, 'noise failure');
      }
    });
  }

  function authenticate(conn, auth) {
    // What the test sees of an auth frame: which credential, never its value.
    st.received.push({ type: 'auth', deviceId: auth.deviceId, hasSecret: typeof auth.secret === 'string', hasSessionToken: typeof auth.sessionToken === 'string', vantrel: auth.vantrel, todoId: auth.todoId });
    if (auth.sessionToken !== undefined) {
      if (!st.sessionTokens.has(auth.sessionToken)) return conn.ws.close(4403, 'session token rejected');
    } else if (!auth.deviceId || st.devices.get(auth.deviceId) !== auth.secret) {
      return conn.ws.close(4401, 'invalid device credentials');
    }
    conn.authed = true;
    conn.deviceId = auth.deviceId ?? null;
    st.accepted++;
    if (st.greet) conn.send({ type: 'ping', requestId: 'hello' });
  }

  const newest = () => [...st.conns].filter((c) => c.authed).pop();
  ctx.control('bridge/seed', (body) => {
    seedFrom(body);
    return st.summary();
  });
  ctx.control('bridge/info', () => st.summary());
  ctx.control('bridge/push', (body) => {
    const c = newest();
    if (!c) throw new Error('no authenticated agent');
    c.send(body.message);
    return { ok: true };
  });
  ctx.control('bridge/push-raw', (body) => {
    const c = newest();
    if (!c) throw new Error('no authenticated agent');
    c.ws.send(Buffer.alloc(body.size));
    return { ok: true };
  });
  ctx.control('bridge/received', (body) => {
    const omit = new Set(body.omit || []);
    const messages = omit.size ? st.received.filter((m) => !omit.has(m.type)) : st.received.slice();
    const closes = st.closes.slice();
    if (body.clear) {
      st.received.length = 0;
      st.closes.length = 0;
    }
    return { messages, closes };
  });
  ctx.control('bridge/transcript', (body) => {
    const sessions = st.transcripts.report(body.sessionId);
    if (body.clear) st.transcripts.clear();
    return { sessions };
  });
  ctx.control('bridge/close', (body) => {
    for (const c of st.conns) c.ws.close(body.code ?? 1000, body.reason ?? '');
    return { closed: st.conns.size };
  });
  ctx.control('bridge/drop', async (body) => {
    const conns = [...st.conns];
    const quiet = body.quiet ?? 0;
    await Promise.all(
      conns.map(async (c) => {
        const until = Date.now() + 10000;
        while (quiet > 0 && Date.now() < until) {
          await new Promise((r) => setTimeout(r, 1));
          // Bytes the kernel holds between the agent and this process would be thrown away.
          if (Date.now() - c.lastData < quiet || unreadInKernel(c.ws._socket) !== 0) continue;
          // A poll of the sockets runs before an immediate: whatever the kernel already took
          // has been read once this resolves with nothing new.
          const seen = c.lastData;
          await new Promise((r) => setImmediate(r));
          if (c.lastData === seen) break;
        }
        c.ws.terminate();
      }),
    );
    return { dropped: conns.length };
  });
  ctx.control('bridge/down', (body) => {
    st.downUntil = Date.now() + (body.ms ?? 0);
    return { ok: true };
  });
}
