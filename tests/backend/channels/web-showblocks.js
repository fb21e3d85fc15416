// Show blocks on the REST side: the files behind them ("/cookie/v1/resources/attachments/{id}"),
// project cards, public links, renaming, the multipart "show" upload, and a fixture web app on a
// second loopback port that preview tunnels of machines without a bridge agent lead to.
// `show.seed` adds a todo "Show the weekly report" with a snippet, an image, a card, a file row and a preview.
//
// Controls:
//   show.seed                         -> {todoId, projectId, blocks: {name: blockId}, appPort}
//   show.card {projectId, ref, html}  sets a card's body (html null: removes it)
//   show.fail {endpoint, status?, times?} the next calls of an endpoint ("cards", "share", "unshare",
//                                     "rename", "show", "attachment") answer that status (default 500)
//   show.calls                        -> {calls: {endpoint: count}}
//   show.file {todoId, title, filename, mime, text? | b64?}
//                                     adds an agent message with a show block of that file
//                                     -> {blockId, attachmentId, messageId}
//   show.messages {todoId}            -> {messages: [{role, content, origin, files: [filename]}]}
import crypto from 'node:crypto';
import http from 'node:http';
import zlib from 'node:zlib';
import { modelState } from '../model/index.js';
import { addMessage, addTodo } from '../model/store.js';
import { sessionOf } from './web-auth.js';
import { corsHeaders, handlePreflight } from './web-cors.js';
import { attachmentFiles } from './web-attachments.js';

const BASE = '/cookie/v1/resources/';
const MAX_UPLOAD = 16 * 1024 * 1024;

export const SNIPPET_HTML = `<h2 style="margin:0 0 8px;font:600 16px system-ui">Weekly report</h2>
<p>Disk use on your machine, and this week's chart.</p>
<button id="run" type="button">Check disk use</button>
<pre id="out"></pre>
<img id="chart" alt="Chart" src="charts/week.png?v=2" width="120" height="40">
<script>
document.getElementById('run').onclick = function () {
  todo.exec('df -h').then(function (r) { document.getElementById('out').textContent = r.stdout; },
    function (e) { document.getElementById('out').textContent = 'failed: ' + e.message; });
};
</script>`;

const CARD_HTML = `<div style="padding:12px;font:14px system-ui">Roadmap card <span id="who"></span></div>
<script>todo.card().then(function (c) { document.getElementById('who').textContent = '(' + c.attachments.length + ' attachment)'; });</script>`;

// A small logo: a PNG of two colour bands, made here so the fixture needs no binary file.
function logoPng(width = 160, height = 48) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([len, body, sum]);
  };
  const head = Buffer.alloc(13);
  head.writeUInt32BE(width, 0);
  head.writeUInt32BE(height, 4);
  head[8] = 8;
  head[9] = 2;
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) row.set(x < width / 3 ? [0x6d, 0x8c, 0xff] : [0x30, 0xc4, 0x6c], 1 + x * 3);
    rows.push(row);
  }
  const sig = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([sig, chunk('IHDR', head), chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0))]);
}
const PNG = logoPng();

async function rawBody(req, limit) {
  const chunks = [];
  let size = 0;
  for await (const c of req) {
    size += c.length;
    if (size > limit) throw new Error('too large');
    chunks.push(c);
  }
  return Buffer.concat(chunks);
}

export async function attach(ctx) {
  const model = modelState(ctx.state);
  const s = model.store;
  const files = attachmentFiles(ctx.state);
  const cards = new Map(); // `${projectId}/${ref}` -> html
  const faults = new Map(); // endpoint -> {status, times}
  const calls = {};
  let seeded = null;

  const addFile = (userId, name, mime, data) => {
    const id = crypto.randomUUID();
    files.set(id, { id, name, mime, data: Buffer.from(data), userId, createdAt: Date.now() });
    return { id, originalName: name, mimeType: mime, fileSize: Buffer.byteLength(data) };
  };

  // The fixture web app a preview shows.
  const app = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end(`<!doctype html><title>Fixture app</title><body style="font:15px system-ui;padding:24px"><h1>Fixture app</h1><p id="path">${url.pathname.replace(/[<>&]/g, '')}</p><a href="/docs">docs</a></body>`);
  });
  await new Promise((r) => app.listen(0, '127.0.0.1', r));
  const appPort = app.address().port;
  ctx.onClose(() => new Promise((r) => app.close(r)));
  ctx.state.previewFixture = { port: appPort };

  function seed() {
    if (seeded) return seeded;
    const launch = [...s.projects.values()].find((p) => p.name === 'Launch plan');
    const me = launch.ownerId;
    const agentId = [...s.agents.values()].find((a) => a.userId === me && a.isDefault)?.id ?? null;
    const edge = [...s.edges.values()].find((e) => e.userId === me);
    const todo = addTodo(s, { projectId: launch.id, content: 'Show the weekly report', status: 'REVIEW_REQUESTED', creatorId: me, agentSettingsId: agentId, groupTag: 'Research' });
    addMessage(s, todo.id, { role: 'user', content: 'Show me the weekly report and a preview of the site.', createdAt: Date.now() - 60_000 });
    const html1 = addFile(me, 'report.html', 'text/html', SNIPPET_HTML.replace('Weekly report', 'Weekly report (draft)'));
    const html2 = addFile(me, 'report.html', 'text/html', SNIPPET_HTML);
    const image = addFile(me, 'logo.png', 'image/png', PNG);
    const csv = addFile(me, 'numbers.csv', 'text/csv', 'week,visits\n1,120\n2,180\n3,240\n');
    const cardFile = addFile(me, 'roadmap.pdf', 'application/pdf', '%PDF-1.4 stand-in');
    cards.set(`${launch.id}/roadmap`, CARD_HTML);
    const msg = addMessage(s, todo.id, {
      role: 'assistant',
      content: 'Here is the report, the logo, the numbers and a preview.',
      createdAt: Date.now() - 30_000,
      blocks: [
        { type: 'show', title: 'Weekly report', filename: 'report.html', mime: 'text/html', alias: 'weekly-report', versions: [html1.id, html2.id], generationCompleted: true, results: [{ attachments: [html2] }] },
        { type: 'show', title: 'Logo', filename: 'logo.png', mime: 'image/png', generationCompleted: true, results: [{ attachments: [image] }] },
        { type: 'show', title: 'Numbers', filename: 'numbers.csv', mime: 'text/csv', display: 'link', generationCompleted: true, results: [{ attachments: [csv] }] },
        { type: 'show', title: 'Roadmap', cardRef: 'roadmap', alias: 'roadmap', generationCompleted: true, results: [{ attachments: [cardFile] }] },
        { type: 'live_preview', title: 'Site preview', localUrl: `http://127.0.0.1:${appPort}/`, edgeId: edge?.id, port: appPort, generationCompleted: true },
      ],
    });
    const ids = {};
    ['snippet', 'image', 'row', 'card', 'preview'].forEach((name, i) => (ids[name] = msg.blockIds[i]));
    seeded = { todoId: todo.id, projectId: launch.id, blocks: ids, appPort };
    return seeded;
  }
  const blockByKey = (todoId, key) => {
    for (const m of s.messages.get(todoId) ?? []) {
      for (const id of m.blockIds) {
        const b = s.blocks.get(id);
        if (b && (b.id === key || b.alias === key)) return b;
      }
    }
    return null;
  };

  ctx.route(async (req, res, url) => {
    if (!url.pathname.startsWith(BASE)) return false;
    const rest = url.pathname.slice(BASE.length).split('/').map(decodeURIComponent);
    let endpoint = null;
    if (rest[0] === 'attachments' && rest.length === 2 && req.method === 'GET') endpoint = 'attachment';
    else if (rest[0] === 'cards' && rest.length === 3 && req.method === 'GET') endpoint = 'cards';
    else if (rest[0] === 'show' && rest.length === 1 && req.method === 'POST') endpoint = 'show';
    else if (rest[0] === 'show' && rest.length === 4 && rest[3] === 'share') endpoint = req.method === 'DELETE' ? 'unshare' : req.method === 'POST' ? 'share' : null;
    else if (rest[0] === 'show' && rest.length === 3 && req.method === 'PATCH') endpoint = 'rename';
    if (handlePreflight(req, res)) return true;
    if (!endpoint) return false;
    const cors = corsHeaders(req);
    const json = (status, body) => (ctx.sendJson(res, status, body, cors), true);
    const session = await sessionOf(ctx.state, req);
    if (!session) return json(401, { message: 'Unauthorized' });
    calls[endpoint] = (calls[endpoint] ?? 0) + 1;
    const fault = faults.get(endpoint);
    if (fault) {
      if (--fault.times <= 0) faults.delete(endpoint);
      return json(fault.status, { message: fault.status === 404 ? 'Not found' : 'Stand-in failure' });
    }
    const userId = session.user.id;
    if (endpoint === 'attachment') {
      const f = files.get(rest[1]);
      if (!f || f.userId !== userId) return json(404, { message: 'Attachment not found' });
      res.writeHead(200, { ...cors, 'content-type': f.mime, 'x-attachment-name': encodeURIComponent(f.name), 'x-attachment-filesize': String(f.data.length), 'x-attachment-createdat': String(f.createdAt), 'access-control-expose-headers': 'x-attachment-name, x-attachment-filesize, x-attachment-createdat, content-type' });
      res.end(f.data);
      return true;
    }
    if (endpoint === 'cards') {
      const [, projectId, ref] = rest;
      const project = s.projects.get(projectId);
      const html = cards.get(`${projectId}/${ref}`);
      if (!project || project.ownerId !== userId || html == null) return json(404, { message: 'Card not found' });
      res.writeHead(200, { ...cors, 'content-type': 'text/html; charset=utf-8' });
      res.end(html);
      return true;
    }
    if (endpoint === 'show') {
      let form;
      try {
        const body = await rawBody(req, MAX_UPLOAD);
        form = await new Request('http://x/', { method: 'POST', headers: { 'content-type': req.headers['content-type'] ?? '' }, body }).formData();
      } catch {
        return json(400, { message: 'Invalid form' });
      }
      const todo = s.todos.get(String(form.get('todoId') ?? ''));
      const file = form.get('file');
      if (!todo || !file || typeof file === 'string') return json(400, { message: 'todoId and file are needed' });
      const mime = String(form.get('mime') || file.type || 'application/octet-stream');
      const att = addFile(userId, file.name || 'snippet-output', mime, Buffer.from(await file.arrayBuffer()));
      const title = form.get('title') ? String(form.get('title')) : undefined;
      const alias = form.get('alias') ? String(form.get('alias')) : undefined;
      const msg = addMessage(s, todo.id, { role: 'assistant', content: '', blocks: [{ type: 'show', title, alias, filename: att.originalName, mime, generationCompleted: true, results: [{ attachments: [att] }] }] });
      return json(200, { ref: `quellmoth:attachment/${att.id}`, blockId: msg.blockIds[0] });
    }
    const block = blockByKey(rest[1], rest[2]);
    if (!block) return json(404, { message: 'Show block not found' });
    if (endpoint === 'share') {
      block.shareToken ??= crypto.randomBytes(8).toString('hex');
      return json(200, { url: `https://sites.quellmoth.test/${block.shareToken}` });
    }
    if (endpoint === 'unshare') {
      block.shareToken = null;
      res.writeHead(204, cors);
      res.end();
      return true;
    }
    let body;
    try {
      body = JSON.parse((await ctx.readBody(req, 4096)) || '{}');
    } catch {
      return json(400, { message: 'Invalid JSON' });
    }
    if (typeof body.title !== 'string' || !body.title.trim()) return json(400, { message: 'title required' });
    block.title = body.title.trim();
    return json(200, { ok: true, title: block.title });
  });

  ctx.control('show.seed', () => seed());
  ctx.control('show.card', ({ projectId, ref, html }) => {
    if (html == null) cards.delete(`${projectId}/${ref}`);
    else cards.set(`${projectId}/${ref}`, String(html));
    return { ok: true };
  });
  ctx.control('show.fail', ({ endpoint, status = 500, times = 1 }) => {
    faults.set(endpoint, { status: Number(status), times: Number(times) });
    return { ok: true };
  });
  ctx.control('show.calls', () => ({ calls }));
  ctx.control('show.file', ({ todoId, title, filename, mime, text, b64 }) => {
    const todo = s.todos.get(String(todoId));
    if (!todo || typeof filename !== 'string' || typeof mime !== 'string') throw new Error('todoId, filename and mime are needed');
    const owner = s.projects.get(todo.projectId)?.ownerId;
    const att = addFile(owner, filename, mime, typeof b64 === 'string' ? Buffer.from(b64, 'base64') : String(text ?? ''));
    const msg = addMessage(s, todo.id, { role: 'assistant', content: '', blocks: [{ type: 'show', title, filename, mime, generationCompleted: true, results: [{ attachments: [att] }] }] });
    return { blockId: msg.blockIds[0], attachmentId: att.id, messageId: msg.id };
  });
  ctx.control('show.messages', ({ todoId }) => ({
    messages: (s.messages.get(String(todoId)) ?? []).map((m) => ({
      role: m.role,
      content: m.content,
      origin: m.origin ?? null,
      files: m.blockIds.map((id) => s.blocks.get(id)?.filename).filter(Boolean),
    })),
  }));
}
