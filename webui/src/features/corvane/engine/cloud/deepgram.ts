// Deepgram Flux's turn-based socket ("/v2/listen"): the model, the audio format and the
// end-of-turn threshold go in the address, the temporary token in the protocols list ("bearer",
// as its browser clients send it), then raw PCM frames; "CloseStream" asks it to finish. Every
// TurnInfo carries the whole turn so far: StartOfTurn, Update, EagerEndOfTurn and TurnResumed
// while the user may still talk, EndOfTurn when the turn is over.
import { openProviderSession } from './session';
import { ProviderFailure, type CloudRecognizer, type CloudSttEvents, type CloudSttOptions, type ProviderProtocol } from './types';

export const DEEPGRAM_URL = 'wss://api.deepgram.com/v2/listen';
const TURN_EVENTS = new Set(['StartOfTurn', 'Update', 'EagerEndOfTurn', 'TurnResumed', 'EndOfTurn']);

export function deepgramUrl(opts: CloudSttOptions): string {
  const url = new URL(opts.url);
  url.searchParams.set('model', opts.model);
  url.searchParams.set('encoding', 'linear16');
  url.searchParams.set('sample_rate', String(opts.sampleRate));
  url.searchParams.set('eot_threshold', String(opts.eotThreshold));
  if (opts.model === 'flux-general-multi') url.searchParams.set('language_hint', opts.language);
  for (const term of opts.keyTerms) url.searchParams.append('keyterm', term);
  return url.toString();
}

export function deepgramProtocol(opts: CloudSttOptions): ProviderProtocol {
  let heard = '';
  return {
    name: 'Deepgram',
    url: deepgramUrl(opts),
    protocols: ['bearer', opts.token],
    opened: () => undefined,
    message(text: string, events: CloudSttEvents) {
      const msg = JSON.parse(text) as { type?: unknown; event?: unknown; transcript?: unknown; code?: unknown; description?: unknown } | null;
      if (!msg || typeof msg !== 'object' || typeof msg.type !== 'string') throw new Error('no type');
      if (msg.type === 'Error') {
        const what = typeof msg.description === 'string' && msg.description ? msg.description : 'an error';
        throw new ProviderFailure(`Deepgram reported ${what}${typeof msg.code === 'string' ? ` (${msg.code})` : ''}`);
      }
      // Connected, Warning, Configure answers and message types added later carry no words.
      if (msg.type !== 'TurnInfo') return;
      if (typeof msg.event !== 'string' || typeof msg.transcript !== 'string') throw new Error('a turn without its words');
      // Events added later are tolerated, as the protocol asks.
      if (!TURN_EVENTS.has(msg.event)) return;
      const ended = msg.event === 'EndOfTurn';
      const words = msg.transcript.trim();
      // Updates come four times a second whether or not the words changed.
      if (!ended && words === heard) return;
      heard = ended ? '' : words;
      events.turn(words, ended, ended);
    },
    finish(send) {
      send(JSON.stringify({ type: 'CloseStream' }));
    },
    midTurn: () => heard !== '',
  };
}

export function connectDeepgram(opts: CloudSttOptions, events: CloudSttEvents): CloudRecognizer {
  return openProviderSession(deepgramProtocol(opts), events, opts.WebSocket);
}
