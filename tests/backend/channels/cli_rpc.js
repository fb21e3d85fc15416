// The CLI RPC of login and enrolment: raw TCP, every message behind a 4-byte big-endian
// length, a Noise NX handshake (noise-nx.js, the backend's own static key, shared with the
// bridge channel so that a key learned at login also pins the WebSocket), then one JSON
// request and one JSON reply per message. Devices it creates are registered with the bridge
// channel, so an agent that logged in here can authenticate there.
//
// Methods: cli.login.init, cli.login.poll, cli.enroll.mint, cli.enroll.redeem.
// Controls (POST /__control/<name>):
//   cli/approve {code?}          approve a pending login (the newest when no code is given)
//   cli/expire  {code?}          expire a pending login
//   cli/fail    {method?, message, expiresInNumber?}
//                                the next request (of that method) gets {"message":..,"ok":false}
//   cli/drop    {method?}        the next request (of that method) loses its connection
//   cli/token   {ttlSec?}        mint an enrolment token out of band -> {token}
//   cli/user    {id, email, name} the user that approves logins from now on
//   cli/expiry  {number}         send a minted token's "expiresIn" as a JSON number (or not)
//   cli/info    {}               -> {connections, handshakes, requests, pending}
import crypto from 'node:crypto';
import { NxResponder, keyPair } from './noise-nx.js';

const FRAME_MAX = 1048576;
const LOGIN_TTL_MS = 10 * 60 * 1000;

export async function attach(ctx) {
  const st = {
    logins: new Map(), // code -> {status, deviceName, device}
    tokens: new Map(), // token -> {expires, used}
    user: { id: 'user-1', email: 'ada@example.com', name: 'Ada' },
    faults: [], // {kind: 'fail'|'drop', method, message}
    expiresInNumber: false,
    connections: 0,
    handshakes: 0,
    requests: [],
    summary() {
      return { connections: this.connections, handshakes: this.handshakes, requests: this.requests, pending: [...this.logins.entries()].filter(([, l]) => l.status === 'pending').map(([c]) => c) };
    },
  };
  ctx.state.cli = st;
  const bridge = () => ctx.state.bridge;
  // The bridge channel owns the static key when it is loaded; otherwise one of our own.
  const ownStatic = keyPair();
  const staticKey = () => (bridge() ? bridge().static : ownStatic);
  const hex = (n) => crypto.randomBytes(n).toString('hex');

  function newDevice(name) {
    const device = { id: `dev_${hex(8)}`, secret: hex(24), name: name || 'bridge-device' };
    if (bridge()) bridge().devices.set(device.id, device.secret);
    return device;
  }

  function takeFault(method) {
    const i = st.faults.findIndex((f) => !f.method || f.method === method);
    return i < 0 ? null : st.faults.splice(i, 1)[0];
  }

  const methods = {
    'cli.login.init'(p) {
      const code = hex(4).toUpperCase();
      st.logins.set(code, { status: 'pending', deviceName: p.deviceName, identity: p.identity, expires: Date.now() + LOGIN_TTL_MS });
      return { ok: true, code, url: `http://127.0.0.1:${ctx.ports ? ctx.ports.port : 0}/device?code=${code}` };
    },
    'cli.login.poll'(p) {
      const login = st.logins.get(p.code);
      if (!login) return { ok: false, message: 'unknown code' };
      if (login.status === 'pending' && Date.now() > login.expires) login.status = 'expired';
      if (login.status !== 'complete') return { ok: true, status: login.status };
      if (!login.device) login.device = newDevice(login.deviceName);
      return { ok: true, status: 'complete', device: login.device, user: st.user };
    },
    'cli.enroll.mint'(p) {
      if (!bridge() || !p.deviceId || bridge().devices.get(p.deviceId) !== p.secret) return { ok: false, message: 'invalid device credentials' };
      const ttl = Number.isInteger(p.ttlSec) ? p.ttlSec : 300;
      const token = `enr_${hex(12)}`;
      st.tokens.set(token, { expires: Date.now() + ttl * 1000, used: false });
      return { ok: true, token, expiresIn: st.expiresInNumber ? ttl : String(ttl) };
    },
    'cli.enroll.redeem'(p) {
      const t = st.tokens.get(p.token);
      if (!t || t.used || Date.now() > t.expires) return { ok: false, message: 'invalid or expired token' };
      if (!p.identity || typeof p.identity !== 'object') return { ok: false, message: 'identity required' };
      t.used = true;
      return { ok: true, device: newDevice(p.deviceName), apiToken: `tok_${hex(16)}`, user: st.user };
    },
  };

  function serve(socket) {
    st.connections++;
    const responder = new NxResponder({ staticKey: staticKey() });
    let cipher = null;
    let buffered = Buffer.alloc(0);
    const sendFrame = (bytes) => {
      const head = Buffer.alloc(4);
      head.writeUInt32BE(bytes.length);
      socket.write(Buffer.concat([head, Buffer.from(bytes)]));
    };
    const onFrame = (frame) => {
      if (!cipher) {
        responder.readMessage1(frame);
        sendFrame(responder.writeMessage2());
        cipher = responder.split();
        st.handshakes++;
        return;
      }
      const text = new TextDecoder().decode(cipher.recv.decrypt(new Uint8Array(0), frame));
      const req = JSON.parse(text);
      const redacted = { ...req.payload };
      for (const k of ['secret', 'token']) if (k in redacted) redacted[k] = '<redacted>';
      st.requests.push({ id: req.id, type: req.type, payload: redacted, keys: Object.keys(req) });
      const fault = takeFault(req.type);
      if (fault && fault.kind === 'drop') return socket.destroy();
      let reply;
      if (fault) {
        reply = `{"message":${JSON.stringify(fault.message ?? 'failed')},"ok":false}`;
      } else {
        const handler = methods[req.type];
        reply = JSON.stringify(handler ? handler(req.payload || {}) : { ok: false, message: `unknown method ${req.type}` });
      }
      sendFrame(cipher.send.encrypt(new Uint8Array(0), new TextEncoder().encode(reply)));
    };
    socket.on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      try {
        while (buffered.length >= 4) {
          const n = buffered.readUInt32BE(0);
          if (n < 1 || n > FRAME_MAX) throw new Error(`bad frame length ${n}`);
          if (buffered.length < 4 + n) break;
          const frame = new Uint8Array(buffered.subarray(4, 4 + n));
          buffered = buffered.subarray(4 + n);
          onFrame(frame);
          if (socket.destroyed) return;
        }
      } catch (e) {
        ctx.log('cli rpc failure', e.message);
        socket.destroy();
      }
    });
    socket.on('error', () => {});
  }

  ctx.rpc((socket) => {
    serve(socket);
    return true;
  });

  const pick = (code) => {
    if (code) return st.logins.get(code);
    const pending = [...st.logins.values()].filter((l) => l.status === 'pending');
    return pending[pending.length - 1];
  };
  // The approval page a person opens from the URL the login prints.
  ctx.route((req, res, url) => {
    if (url.pathname !== '/device') return false;
    const login = st.logins.get(url.searchParams.get('code') || '');
    if (login && login.status === 'pending') login.status = 'complete';
    res.writeHead(login ? 200 : 404, { 'content-type': 'text/plain; charset=utf-8' });
    res.end(login ? 'Device approved. You can close this page.\n' : 'Unknown code.\n');
    return true;
  });
  ctx.control('cli/approve', (body) => {
    const login = pick(body.code);
    if (!login) throw new Error('no pending login');
    login.status = 'complete';
    return { ok: true };
  });
  ctx.control('cli/expire', (body) => {
    const login = pick(body.code);
    if (!login) throw new Error('no pending login');
    login.status = 'expired';
    return { ok: true };
  });
  ctx.control('cli/fail', (body) => {
    st.faults.push({ kind: 'fail', method: body.method, message: body.message });
    return { ok: true };
  });
  ctx.control('cli/drop', (body) => {
    st.faults.push({ kind: 'drop', method: body.method });
    return { ok: true };
  });
  ctx.control('cli/token', (body) => {
    const token = `enr_${hex(12)}`;
    st.tokens.set(token, { expires: Date.now() + (body.ttlSec ?? 300) * 1000, used: false });
    return { token };
  });
  ctx.control('cli/user', (body) => {
    st.user = { id: body.id, email: body.email, name: body.name };
    return { ok: true };
  });
  ctx.control('cli/expiry', (body) => {
    st.expiresInNumber = !!body.number;
    return { ok: true };
  });
  ctx.control('cli/info', () => st.summary());
}
