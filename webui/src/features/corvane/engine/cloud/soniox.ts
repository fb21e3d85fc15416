// Soniox's real-time transcription socket: the key goes with the connection (the protocols list,
// as its browser clients send it), a start request names the model and the audio, then raw PCM
// frames; an empty frame asks it to finish. It answers with tokens, pieces of words: a final
// token is settled and sent once, non-final ones are sent again, revised, with every answer
// until they settle; "<end>" is its endpoint, the end of the user's turn.
import { openProviderSession } from './session';
import { ProviderFailure, type CloudRecognizer, type CloudSttEvents, type CloudSttOptions, type ProviderProtocol } from './types';

export const SONIOX_URL = 'wss://stt-rt.soniox.com/transcribe-websocket';
const END = '<end>';
const FINALIZED = '<fin>';

interface SonioxToken {
  text: string;
  is_final: boolean;
}

function tokensOf(msg: unknown): SonioxToken[] | 'finished' {
  if (!msg || typeof msg !== 'object' || Array.isArray(msg)) throw new Error('not an object');
  const m = msg as { error_code?: unknown; error_message?: unknown; tokens?: unknown; finished?: unknown };
  if (m.error_code !== undefined || m.error_message !== undefined) {
    const text = typeof m.error_message === 'string' && m.error_message ? m.error_message : 'an error';
    const refused = m.error_code === 401 || m.error_code === 403;
    throw new ProviderFailure(refused ? `Soniox refused the speech token: ${text}` : `Soniox reported ${text}${m.error_code !== undefined ? ` (${String(m.error_code)})` : ''}`);
  }
  if (!Array.isArray(m.tokens)) throw new Error('no tokens');
  for (const t of m.tokens as unknown[]) {
    const tok = t as Partial<SonioxToken> | null;
    if (!tok || typeof tok.text !== 'string' || typeof tok.is_final !== 'boolean') throw new Error('a token without text');
  }
  return m.finished === true ? 'finished' : (m.tokens as SonioxToken[]);
}

// Models before v5 refuse a start request that tunes the endpoint's sensitivity.
function tunesEndpoints(model: string): boolean {
  const v = /^stt-rt-v(\d+)/.exec(model);
  return !v || Number(v[1]) >= 5;
}

export function sonioxProtocol(opts: CloudSttOptions): ProviderProtocol {
  let settled = '';
  let tail = '';
  let reported = '';
  return {
    name: 'Soniox',
    url: opts.url,
    protocols: ['soniox-api-key', opts.token],
    opened(send) {
      send(
        JSON.stringify({
          model: opts.model,
          audio_format: 'pcm_s16le',
          sample_rate: opts.sampleRate,
          num_channels: 1,
          language_hints: [opts.language],
          enable_endpoint_detection: true,
          ...(tunesEndpoints(opts.model) ? { endpoint_sensitivity: opts.endpointSensitivity } : {}),
          ...(opts.keyTerms.length ? { context: { terms: opts.keyTerms } } : {}),
        }),
      );
    },
    message(text: string, events: CloudSttEvents) {
      const tokens = tokensOf(JSON.parse(text));
      if (tokens === 'finished') return;
      tail = '';
      for (const t of tokens) {
        if (t.text === FINALIZED) continue;
        if (t.text === END) {
          if (settled.trim()) events.turn(settled.trim(), true, true);
          settled = '';
          reported = '';
          continue;
        }
        if (t.is_final) settled += t.text;
        else tail += t.text;
      }
      const now = (settled + tail).trim();
      const report = `${tail.trim() ? '~' : '='}${now}`;
      // Answers come with every stretch of audio, most of them with nothing new.
      if (now && report !== reported) events.turn(now, !tail.trim(), false);
      reported = report;
    },
    finish(send) {
      send('');
    },
    midTurn: () => (settled + tail).trim() !== '',
  };
}

export function connectSoniox(opts: CloudSttOptions, events: CloudSttEvents): CloudRecognizer {
  return openProviderSession(sonioxProtocol(opts), events, opts.WebSocket);
}
