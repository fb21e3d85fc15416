// The two speech-recognition providers' real-time sockets, played on loopback as their vendors
// document them: Soniox at "/__stt/soniox/transcribe-websocket" and Deepgram Flux at
// "/__stt/deepgram/v2/listen". Each takes only a token that "/api/v1/stt/token" issued for it,
// sent as the browser sends it (the WebSocket protocols list: "soniox-api-key" or "bearer" first,
// the token second; the server names only the first back), checks the configuration (Soniox:
// the first text message; Deepgram: the query), counts the 16-bit PCM audio and answers from a
// script. No audio is recognised: the words come from the script.
//
// Controls:
//   stt.script {provider, steps}   what the next session of that provider says. Each step waits
//                                  until the session has received `afterBytes` bytes of audio in
//                                  all (default 2: any audio), then:
//     {say, end?: true}            the next words of the turn, settled. Soniox: non-final tokens
//                                  for the first of them, then all as final tokens (one word in
//                                  two pieces, as Soniox splits words), with "<end>" when `end`.
//                                  Deepgram: StartOfTurn on a new turn, TurnResumed after an
//                                  eager end, an Update with the whole turn, and when `end`
//                                  EagerEndOfTurn and EndOfTurn.
//     {partial}                    the next words, not settled yet (Soniox non-final tokens;
//                                  Deepgram an Update, opening the turn first)
//     {eager}                      Deepgram only: an EagerEndOfTurn with the turn and these words
//     {raw}                        a text frame exactly as given
//     {close, reason?}             closes the socket with that code
//   stt.sessions                   -> {sessions: [{provider, protocols, token ("issued", "unknown"
//                                     or "none"; never the token), query, config, audioBytes,
//                                     audioFrames, oddFrames, texts, finished, closedBy}]}
//   stt.reset                      forgets the scripts and the sessions
import { WebSocketServer } from 'ws';
import { corvaneState } from './web-corvane.js';

const PATHS = { '/__stt/soniox/transcribe-websocket': 'soniox', '/__stt/deepgram/v2/listen': 'deepgram' };
const AUTH_PROTOCOL = { soniox: 'soniox-api-key', deepgram: 'bearer' };
const DEEPGRAM_MODELS = new Set(['flux-general-en', 'flux-general-multi']);
const MAX_SESSIONS = 200;
const MAX_TEXTS = 200;

export function sttState(state) {
  state.stt ??= {
    scripts: { soniox: [], deepgram: [] },
    sessions: [],
    summary() {
      return { sessions: this.sessions.length };
    },
  };
  return state.stt;
}

// The token offered in the protocols list after the provider's marker, and what it is worth.
function offeredToken(req, provider, issued) {
  const protocols = String(req.headers['sec-websocket-protocol'] ?? '')
    .split(',')
    .map((p) => p.trim())
    .filter(Boolean);
  const at = protocols.indexOf(AUTH_PROTOCOL[provider]);
  const token = at >= 0 ? protocols[at + 1] : undefined;
  const verdict = !token ? 'none' : issued.get(token) === provider ? 'issued' : 'unknown';
  return { marker: at >= 0 ? protocols[at] : null, verdict, protocols: protocols.map((p) => (p === token ? '(token)' : p)) };
}

// Deepgram's query, as Flux documents it; null when it is acceptable, else why not.
function deepgramQueryFault(q) {
  if (!DEEPGRAM_MODELS.has(q.get('model'))) return `unknown model ${q.get('model')}`;
  if (q.get('encoding') !== 'linear16') return 'encoding must be linear16';
  if (!/^\d+$/.test(q.get('sample_rate') ?? '')) return 'sample_rate is required for linear16';
  const eot = q.get('eot_threshold');
  if (eot !== null && !(Number(eot) >= 0.5 && Number(eot) <= 1)) return 'eot_threshold must be between 0.5 and 1';
  return null;
}

// Soniox's start request, as its WebSocket API documents it; null when acceptable.
function sonioxConfigFault(c) {
  if (!c || typeof c !== 'object' || Array.isArray(c)) return 'the start request must be a JSON object';
  if ('api_key' in c) return 'send the key with the connection, not in the start request';
  if (typeof c.model !== 'string' || !c.model.startsWith('stt-rt-')) return `unknown model ${c.model}`;
  if (c.audio_format !== 'pcm_s16le') return 'this stand-in takes audio_format pcm_s16le';
  if (!Number.isInteger(c.sample_rate) || !Number.isInteger(c.num_channels)) return 'sample_rate and num_channels are required for PCM';
  if ('endpoint_sensitivity' in c && !(c.endpoint_sensitivity >= -1 && c.endpoint_sensitivity <= 1)) return 'endpoint_sensitivity must be between -1 and 1';
  return null;
}

// Words as Soniox tokens: a leading space before every word but the first; the longest word in
// two pieces, since Soniox's tokens are pieces of words.
function sonioxTokens(text, isFinal, afterWords) {
  const words = text.split(/\s+/).filter(Boolean);
  const longest = words.reduce((best, w, i) => (w.length > (words[best]?.length ?? 0) ? i : best), 0);
  const out = [];
  words.forEach((w, i) => {
    const lead = i || afterWords ? ' ' : '';
    const pieces = i === longest && w.length > 3 ? [w.slice(0, 2), w.slice(2)] : [w];
    pieces.forEach((p, j) => out.push({ text: (j ? '' : lead) + p, start_ms: i * 300, end_ms: i * 300 + 250, confidence: 0.97, is_final: isFinal }));
  });
  return out;
}

export function attach(ctx) {
  const st = sttState(ctx.state);
  const cv = corvaneState(ctx.state);
  const wss = new WebSocketServer({ noServer: true, maxPayload: 4 * 1024 * 1024, handleProtocols: (protocols) => [...protocols][0] ?? false });

  ctx.control('stt.script', ({ provider, steps = [] }) => {
    if (!st.scripts[provider]) throw new Error(`unknown provider ${provider}`);
    st.scripts[provider] = [...steps];
    return { ok: true, queued: steps.length };
  });
  ctx.control('stt.sessions', () => ({ sessions: st.sessions.map(({ ws, pending, ...rest }) => rest) }));
  ctx.control('stt.reset', () => {
    st.scripts = { soniox: [], deepgram: [] };
    for (const s of st.sessions) s.ws?.terminate();
    st.sessions.length = 0;
    return { ok: true };
  });

  ctx.upgrade((req, socket, head, url) => {
    const provider = PATHS[url.pathname];
    if (!provider) return false;
    const auth = offeredToken(req, provider, cv.sttTokens);
    const reject = (status, text) => socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    if (provider === 'deepgram') {
      // Deepgram refuses a bad token or query in the handshake.
      if (auth.verdict !== 'issued') return reject(401, 'Unauthorized'), true;
      const fault = deepgramQueryFault(url.searchParams);
      if (fault) return reject(400, 'Bad Request'), true;
    } else if (!auth.marker) {
      return reject(401, 'Unauthorized'), true;
    }
    wss.handleUpgrade(req, socket, head, (ws) => serve(ws, provider, url, auth));
    return true;
  });

  function serve(ws, provider, url, auth) {
    const session = {
      provider,
      protocols: auth.protocols,
      token: auth.verdict,
      query: Object.fromEntries([...url.searchParams.keys()].map((k) => [k, url.searchParams.getAll(k).length > 1 ? url.searchParams.getAll(k) : url.searchParams.get(k)])),
      config: null,
      audioBytes: 0,
      audioFrames: 0,
      oddFrames: 0,
      texts: [],
      finished: false,
      closedBy: null,
      ws,
      pending: st.scripts[provider],
    };
    st.scripts[provider] = [];
    st.sessions.push(session);
    if (st.sessions.length > MAX_SESSIONS) st.sessions.splice(0, st.sessions.length - MAX_SESSIONS);
    const turn = { said: '', open: false, eager: false, index: 0, seq: 0 };
    const sendJson = (body) => ws.readyState === ws.OPEN && ws.send(JSON.stringify(body));
    const sendSoniox = (tokens) => sendJson({ tokens, final_audio_proc_ms: session.audioBytes / 32, total_audio_proc_ms: session.audioBytes / 32 });
    const turnInfo = (event, transcript, extra = {}) =>
      sendJson({
        type: 'TurnInfo',
        request_id: 'req-standin',
        sequence_id: ++turn.seq,
        event,
        turn_index: turn.index,
        audio_window_start: 0,
        audio_window_end: session.audioBytes / 32000,
        transcript,
        words: transcript.split(/\s+/).filter(Boolean).map((word) => ({ word, confidence: 0.95 })),
        end_of_turn_confidence: 0.05,
        ...extra,
      });
    const closeWith = (code, reason = '') => {
      session.closedBy ??= 'server';
      ws.close(code, reason);
    };

    function play(step) {
      if ('raw' in step) return void (ws.readyState === ws.OPEN && ws.send(String(step.raw)));
      if ('close' in step) return closeWith(step.close, step.reason);
      const more = step.say ?? step.partial ?? step.eager;
      const after = turn.said !== '';
      if (provider === 'soniox') {
        if ('partial' in step) return sendSoniox(sonioxTokens(more, false, after));
        const words = more.split(/\s+/);
        sendSoniox(sonioxTokens(words.slice(0, Math.ceil(words.length / 2)).join(' '), false, after));
        sendSoniox([...sonioxTokens(more, true, after), ...(step.end ? [{ text: '<end>', is_final: true }] : [])]);
        turn.said = step.end ? '' : `${turn.said} ${more}`.trim();
        return;
      }
      const text = `${turn.said} ${more}`.trim();
      if ('say' in step) turn.said = step.end ? '' : text;
      if (!turn.open) {
        turn.open = true;
        turnInfo('StartOfTurn', text.split(/\s+/)[0]);
      }
      if ('eager' in step) {
        turn.eager = true;
        return turnInfo('EagerEndOfTurn', text, { end_of_turn_confidence: 0.55 });
      }
      if (turn.eager) {
        turn.eager = false;
        turnInfo('TurnResumed', text, { end_of_turn_confidence: 0.2 });
      }
      turnInfo('Update', text);
      if (step.end) {
        turnInfo('EagerEndOfTurn', text, { end_of_turn_confidence: 0.6 });
        turnInfo('EndOfTurn', text, { end_of_turn_confidence: 0.86, trigger: 'model' });
        turn.open = false;
        turn.index++;
      }
    }
    const advance = () => {
      while (session.pending.length && session.audioBytes >= (session.pending[0].afterBytes ?? 2) && ws.readyState === ws.OPEN) play(session.pending.shift());
    };

    if (provider === 'deepgram') sendJson({ type: 'Connected', request_id: 'req-standin', sequence_id: 0 });

    ws.on('message', (data, isBinary) => {
      if (isBinary) {
        const bytes = data.length;
        if (provider === 'soniox' && !session.config) return void (sendJson({ error_code: 400, error_message: 'Audio before the start request' }), closeWith(1008));
        if (bytes === 0 && provider === 'soniox') return finish();
        session.audioBytes += bytes;
        session.audioFrames++;
        if (bytes % 2) session.oddFrames++;
        return advance();
      }
      const text = String(data);
      if (session.texts.length < MAX_TEXTS) session.texts.push(text);
      if (provider === 'soniox') {
        if (text === '') return finish();
        let msg;
        try {
          msg = JSON.parse(text);
        } catch {
          return void (sendJson({ error_code: 400, error_message: 'Invalid JSON' }), closeWith(1008));
        }
        if (!session.config) {
          // The key comes with the connection; a start request without a valid one is refused.
          if (auth.verdict !== 'issued') return void (sendJson({ error_code: 401, error_message: 'Invalid or expired temporary API key' }), closeWith(1008));
          const fault = sonioxConfigFault(msg);
          if (fault) return void (sendJson({ error_code: 400, error_message: fault }), closeWith(1008));
          session.config = msg;
          return advance();
        }
        if (msg?.type === 'finalize') return sendSoniox([{ text: '<fin>', is_final: true }]);
        return;
      }
      let msg;
      try {
        msg = JSON.parse(text);
      } catch {
        return sendJson({ type: 'Error', sequence_id: ++turn.seq, code: 'INVALID_MESSAGE', description: 'Text messages must be JSON' });
      }
      if (msg?.type === 'CloseStream') {
        session.finished = true;
        session.closedBy ??= 'client';
        // Flux closes without a close status after the audio it has.
        ws.close();
      }
    });
    ws.on('close', () => {
      session.closedBy ??= 'client';
    });

    function finish() {
      session.finished = true;
      session.closedBy ??= 'client';
      sendJson({ tokens: [], finished: true, final_audio_proc_ms: session.audioBytes / 32, total_audio_proc_ms: session.audioBytes / 32 });
      ws.close(1000);
    }
  }
}
