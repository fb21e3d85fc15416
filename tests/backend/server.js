// The stand-in backend: one process on loopback that plays the service's backend on every
// channel the system uses. Each channel lives in channels/<name>.js and exports
// `attach(ctx)`; this file only owns the listeners, the test controls and the lifetime.
//
//   node server.js [--port N] [--rpc-port N] [--pages-port N] [--seed FILE]
//                  [--lifetime SECONDS] [--exit-with-stdin]
//
// Run by hand it lives until stopped (Ctrl+C, SIGTERM). A test that starts it as a child asks
// for a bound: --lifetime ends it after that many seconds, --exit-with-stdin when its standard
// input closes, so a stand-in whose test crashed does not linger.
//
// Without --rpc-port the CLI RPC listens 10100 above the HTTP port (4000 and 14100 when run with
// --port 4000), as the application expects of a local backend whose API address it was given;
// --rpc-port 0 asks for any free port instead.
//
// Prints one line "READY {json}" on stdout once listening: {"port":N,"rpcPort":M,"pagesPort":P,...}
// (P serves the agent browser's fixture pages, channels/web-resource.js).
// Test controls: POST /__control/<name> with a JSON body; GET /__control/state dumps state.
import http from 'node:http';
import net from 'node:net';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

// How far above the HTTP port the CLI RPC listens unless told otherwise.
export const RPC_PORT_OFFSET = 10100;

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve();
    });
  });
}

// The HTTP port and the RPC port RPC_PORT_OFFSET above it. With no HTTP port asked for, free
// pairs are tried until one is found (a bounded number of times).
async function listenPaired(httpServer, rpcServer, opts) {
  for (let attempt = 0; attempt < 64; attempt++) {
    await listen(httpServer, opts.port, opts.host);
    const rpcPort = httpServer.address().port + RPC_PORT_OFFSET;
    if (rpcPort <= 65535) {
      try {
        return await listen(rpcServer, rpcPort, opts.host);
      } catch (e) {
        if (e.code !== 'EADDRINUSE' || opts.port) throw e;
      }
    } else if (opts.port) throw new Error(`no RPC port ${RPC_PORT_OFFSET} above ${opts.port}`);
    await new Promise((r) => httpServer.close(r));
  }
  throw new Error('no free pair of HTTP and RPC ports');
}

function parseArgs(argv) {
  const opts = { port: 0, rpcPort: undefined, lifetime: 0, exitWithStdin: false, seed: null, host: '127.0.0.1' };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const next = () => argv[++i];
    if (a === '--port') opts.port = Number(next());
    else if (a === '--rpc-port') opts.rpcPort = Number(next());
    else if (a === '--pages-port') opts.pagesPort = Number(next());
    else if (a === '--lifetime') opts.lifetime = Number(next());
    else if (a === '--exit-with-stdin') opts.exitWithStdin = true;
    else if (a === '--seed') opts.seed = next();
    else if (a === '--host') opts.host = next();
    else throw new Error(`unknown option ${a}`);
  }
  return opts;
}

export async function startBackend(opts = {}) {
  opts = { port: 0, lifetime: 600, seed: null, host: '127.0.0.1', ...opts };
  const controls = new Map();
  const routes = [];
  const upgrades = [];
  const rpcHandlers = [];
  const closers = [];
  // `state`: an earlier stand-in's, as a service restarted over its database keeps its users,
  // sessions and data; without it the service knows nothing of before.
  const state = opts.state ?? { seed: opts.seed ? JSON.parse(fs.readFileSync(opts.seed, 'utf8')) : {} };
  const log = (...args) => {
    if (process.env.STANDIN_VERBOSE) console.error('[standin]', ...args);
  };

  const httpServer = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    if (url.pathname.startsWith('/__control/')) {
      const name = url.pathname.slice('/__control/'.length);
      const body = await readBody(req);
      const fn = controls.get(name);
      if (name === 'state' && !fn) return sendJson(res, 200, summarize(state));
      if (!fn) return sendJson(res, 404, { error: `no control ${name}` });
      try {
        const out = await fn(body ? JSON.parse(body) : {});
        return sendJson(res, 200, out ?? { ok: true });
      } catch (e) {
        return sendJson(res, 500, { error: String(e && e.message ? e.message : e) });
      }
    }
    for (const route of routes) {
      if (await route(req, res, url)) return;
    }
    sendJson(res, 404, { error: 'not found' });
  });
  // Clients close idle connections themselves (undici after 4 s). A server that closed them
  // after its own 5 s raced a loaded client that sent on the connection just then, and the
  // request failed with "fetch failed": the server never closes an idle connection first.
  httpServer.keepAliveTimeout = 10 * 60_000;
  httpServer.headersTimeout = 10 * 60_000 + 5_000;
  httpServer.on('upgrade', (req, socket, head) => {
    const url = new URL(req.url, 'http://localhost');
    for (const handler of upgrades) {
      if (handler(req, socket, head, url)) return;
    }
    socket.destroy();
  });

  // The CLI RPC: raw TCP, handed to whichever channel claims it.
  const rpcServer = net.createServer((socket) => {
    for (const handler of rpcHandlers) {
      if (handler(socket)) return;
    }
    socket.destroy();
  });

  const ctx = {
    state,
    log,
    opts,
    control: (name, fn) => controls.set(name, fn),
    route: (fn) => routes.push(fn),
    upgrade: (fn) => upgrades.push(fn),
    rpc: (fn) => rpcHandlers.push(fn),
    // Listeners of a channel's own (a second port) end with the stand-in.
    onClose: (fn) => closers.push(fn),
    sendJson,
    readBody,
  };

  const dir = path.join(here, 'channels');
  const files = fs.existsSync(dir) ? fs.readdirSync(dir) : [];
  for (const file of files.filter((f) => f.endsWith('.js')).sort()) {
    const mod = await import(pathToFileURL(path.join(dir, file)).href);
    if (typeof mod.attach === 'function') await mod.attach(ctx);
  }

  if (opts.rpcPort === undefined) await listenPaired(httpServer, rpcServer, opts);
  else {
    await listen(httpServer, opts.port, opts.host);
    await listen(rpcServer, opts.rpcPort, opts.host);
  }
  const info = { port: httpServer.address().port, rpcPort: rpcServer.address().port };
  ctx.ports = info;
  for (const [k, v] of Object.entries(state.info || {})) info[k] = v;

  // Bounded lifetime: a stand-in left behind by a crashed test ends by itself. None (0) for
  // one started by hand.
  const timer = opts.lifetime > 0 ? setTimeout(() => close(), opts.lifetime * 1000) : null;
  timer?.unref();
  const sockets = new Set();
  httpServer.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  rpcServer.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  async function close() {
    clearTimeout(timer);
    for (const s of sockets) s.destroy();
    await Promise.all([
      new Promise((r) => httpServer.close(r)),
      new Promise((r) => rpcServer.close(r)),
      ...closers.map((fn) => fn()),
    ]);
  }
  return { ...info, state, close, ctx };
}

function summarize(state) {
  const out = {};
  for (const [k, v] of Object.entries(state)) {
    if (v && typeof v === 'object' && typeof v.toJSON !== 'function' && !Array.isArray(v)) {
      out[k] = v.summary ? v.summary() : v;
    } else out[k] = v;
  }
  return out;
}

export function sendJson(res, status, body, headers = {}) {
  const text = JSON.stringify(body);
  res.writeHead(status, { 'content-type': 'application/json', ...headers });
  res.end(text);
}

export function readBody(req, limit = 16 * 1024 * 1024) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size > limit) {
        reject(new Error('body too large'));
        req.destroy();
      } else chunks.push(c);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const opts = parseArgs(process.argv.slice(2));
  const backend = await startBackend(opts);
  const { close, state, ctx, ...info } = backend;
  process.stdout.write(`READY ${JSON.stringify(info)}\n`);
  const stop = async () => {
    await close();
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  if (opts.exitWithStdin) {
    // Ends with its parent: a closed stdin means the test that started us is gone.
    process.stdin.on('end', stop);
    process.stdin.resume();
  }
  if (opts.lifetime > 0) setTimeout(stop, opts.lifetime * 1000).unref();
}
