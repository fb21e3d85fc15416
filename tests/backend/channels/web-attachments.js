// Attachment uploads: POST "/cookie/v1/resources/register" with a multipart form ("file", and
// optionally "isPublic", "agentSettingsId", "todoId", "parentUri"), parsed as it streams, so a
// file of 50 MB never sits in memory as text. Answers the registered record. Small uploads (a
// profile picture, a photo) are kept, so "/cookie/v1/resources/attachments/{id}" (served beside
// the show blocks' files) reads them back to their owner.
//
// Controls:
//   attachments.list                    -> {attachments: [{attachmentId, uri, originalName, mimeType,
//                                          fileSize, sha256, todoId, userId, isPublic, createdAt}]}
//   attachments.delay {ms, times?}      the next uploads answer after ms (once the body is read)
//   attachments.fail {status?, message?, times?} the next uploads fail with that status (500)
//   attachments.clear                   forgets uploads, delays and failures
import crypto from 'node:crypto';
import busboy from 'busboy';
import { sessionOf } from './web-auth.js';
import { corsHeaders, handlePreflight } from './web-cors.js';

const PATH = '/cookie/v1/resources/register';
export const MAX_FILE_BYTES = 52_428_800;
const MAX_FIELD_BYTES = 4096;
const MAX_KEPT = 200;
const KEEP_BYTES = 4 * 1024 * 1024;
const MAX_FILES = 1000;

// The files "/cookie/v1/resources/attachments/{id}" serves: attachmentId -> {id, name, mime, data, userId, createdAt}.
export function attachmentFiles(state) {
  state.attachmentFiles ??= new Map();
  return state.attachmentFiles;
}

function attachmentState(state) {
  state.attachments ??= {
    list: [],
    delays: [],
    faults: [],
    summary() {
      return { attachments: this.list.length };
    },
  };
  return state.attachments;
}

const take = (queue) => {
  const entry = queue[0];
  if (!entry) return null;
  if (--entry.times <= 0) queue.shift();
  return entry;
};
const times = (n) => (n === undefined ? 1 : n === 'always' ? Infinity : Number(n));

// A form's file name as the user named it: browsers and fetch write '"', CR and LF in it as
// %22, %0D and %0A (the HTML form encoding), which busboy leaves as they came.
const ESCAPES = { '%22': '"', '%0D': '\r', '%0A': '\n' };
export const formFileName = (name) => (name ?? '').replace(/%(?:22|0D|0A)/gi, (m) => ESCAPES[m.toUpperCase()]);

// The form as it streams: the file's bytes are hashed and counted (and kept for small files),
// a file over the limit is answered with 413 (busboy stops counting one byte past it).
function parseUpload(req) {
  return new Promise((resolve, reject) => {
    let bb;
    try {
      // Browsers send a file name as UTF-8 bytes; busboy's default reads them as Latin-1.
      bb = busboy({ headers: req.headers, defParamCharset: 'utf8', limits: { files: 1, fileSize: MAX_FILE_BYTES + 1, fields: 8, fieldSize: MAX_FIELD_BYTES } });
    } catch (e) {
      reject(Object.assign(new Error(e.message), { status: 400 }));
      return;
    }
    const fields = {};
    let file = null;
    bb.on('field', (name, value) => {
      fields[name] = value;
    });
    bb.on('file', (name, stream, info) => {
      if (name !== 'file') {
        stream.resume();
        return;
      }
      const hash = crypto.createHash('sha256');
      const f = { originalName: formFileName(info.filename), mimeType: info.mimeType, size: 0, tooLarge: false, chunks: [] };
      stream.on('data', (chunk) => {
        f.size += chunk.length;
        hash.update(chunk);
        if (f.chunks && f.size <= KEEP_BYTES) f.chunks.push(chunk);
        else f.chunks = null;
      });
      stream.on('limit', () => {
        f.tooLarge = true;
      });
      stream.on('end', () => {
        if (f.size > MAX_FILE_BYTES) f.tooLarge = true;
        f.sha256 = hash.digest('hex');
      });
      file = f;
    });
    bb.on('error', (e) => reject(Object.assign(e, { status: 400 })));
    bb.on('close', () => resolve({ fields, file }));
    req.pipe(bb);
  });
}

export function attach(ctx) {
  const att = attachmentState(ctx.state);
  ctx.control('attachments.list', () => ({ attachments: att.list }));
  ctx.control('attachments.delay', ({ ms, times: n }) => {
    att.delays.push({ ms: Math.min(Number(ms), 120_000), times: times(n) });
    return { ok: true };
  });
  ctx.control('attachments.fail', ({ status = 500, message = 'Upload refused', times: n }) => {
    att.faults.push({ status: Number(status), message, times: times(n) });
    return { ok: true };
  });
  ctx.control('attachments.clear', () => {
    att.list.length = att.delays.length = att.faults.length = 0;
    return { ok: true };
  });

  ctx.route(async (req, res, url) => {
    if (url.pathname !== PATH) return false;
    if (handlePreflight(req, res)) return true;
    const cors = corsHeaders(req);
    const answer = (status, body) => ctx.sendJson(res, status, body, cors);
    if (req.method !== 'POST') return answer(405, { message: 'Method not allowed' }), true;
    const session = await sessionOf(ctx.state, req);
    if (!session) {
      req.resume();
      return answer(401, { message: 'Not signed in' }), true;
    }
    let form;
    try {
      form = await parseUpload(req);
    } catch (e) {
      return answer(e.status ?? 400, { message: e.message }), true;
    }
    if (!form.file) return answer(400, { message: 'No file' }), true;
    if (form.file.tooLarge) return answer(413, { message: 'File too large (max 50MB)' }), true;
    const delay = take(att.delays);
    if (delay) await new Promise((r) => setTimeout(r, delay.ms));
    const fault = take(att.faults);
    if (fault) return answer(fault.status, { message: fault.message }), true;
    const id = crypto.randomUUID();
    const record = {
      attachmentId: id,
      uri: `quellmoth:attachment/${id}`,
      originalName: form.file.originalName,
      mimeType: form.file.mimeType,
      fileSize: form.file.size,
      sha256: form.file.sha256,
      todoId: form.fields.todoId ?? null,
      userId: session.user.id,
      isPublic: form.fields.isPublic === 'true',
      createdAt: Date.now(),
    };
    att.list.push(record);
    if (att.list.length > MAX_KEPT) att.list.shift();
    const files = attachmentFiles(ctx.state);
    if (form.file.chunks && files.size < MAX_FILES) {
      files.set(id, { id, name: record.originalName, mime: record.mimeType, data: Buffer.concat(form.file.chunks), userId: record.userId, createdAt: record.createdAt });
    }
    const { sha256: _h, userId: _u, todoId: _t, originalName: _n, mimeType: _m, ...reply } = record;
    answer(200, reply);
    return true;
  });
}
