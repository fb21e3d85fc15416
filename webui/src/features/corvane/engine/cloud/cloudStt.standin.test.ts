// @vitest-environment node
// The Soniox and Deepgram clients against the stand-in's provider sockets: real sockets, the
// vendors' documented messages played from a script, the tokens the stand-in's backend issued.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { WebSocket } from 'undici';
import { startStandIn, type StandIn } from '../../../../testing/standin';
import { connectCloudStt, type CloudProvider } from './connect';
import { pcm16 } from './pcm';
import type { CloudRecognizer, CloudSttOptions } from './types';

let standIn: StandIn;
let apiKey = '';

interface Session {
  provider: string;
  protocols: string[];
  token: string;
  query: Record<string, string | string[]>;
  config: Record<string, unknown> | null;
  audioBytes: number;
  audioFrames: number;
  oddFrames: number;
  texts: string[];
  finished: boolean;
  closedBy: string | null;
}

beforeAll(async () => {
  standIn = await startStandIn();
  const bearer = await standIn.signIn('newcomer@quellmoth.test');
  const r = await fetch(`${standIn.base}/trpc/cookie/apiKey.getDefault?batch=1&input=${encodeURIComponent('{"0":{}}')}`, { headers: { authorization: `Bearer ${bearer}` } });
  apiKey = ((await r.json()) as [{ result: { data: { apiKey: string } } }])[0].result.data.apiKey;
});
afterAll(async () => standIn?.close());
beforeEach(async () => {
  await standIn.control('stt.reset');
});

const PATHS: Record<CloudProvider, string> = { soniox: '/__stt/soniox/transcribe-websocket', deepgram: '/__stt/deepgram/v2/listen' };
const MODELS: Record<CloudProvider, string> = { soniox: 'stt-rt-v5', deepgram: 'flux-general-en' };
const PROVIDERS: CloudProvider[] = ['soniox', 'deepgram'];

async function issuedToken(provider: CloudProvider): Promise<string> {
  const r = await fetch(`${standIn.base}/api/v1/stt/token?provider=${provider}`, { headers: { 'x-api-key': apiKey } });
  return ((await r.json()) as { token: string }).token;
}

interface Heard {
  turns: { text: string; settled: boolean; ended: boolean }[];
  errors: string[];
}

async function connect(provider: CloudProvider, over: Partial<CloudSttOptions> = {}) {
  const heard: Heard = { turns: [], errors: [] };
  const opts: CloudSttOptions = {
    url: `${standIn.base.replace(/^http/, 'ws')}${PATHS[provider]}`,
    token: await issuedToken(provider),
    model: MODELS[provider],
    language: 'en',
    keyTerms: [],
    eotThreshold: 0.7,
    endpointSensitivity: -0.5,
    sampleRate: 16_000,
    WebSocket: WebSocket as unknown as CloudSttOptions['WebSocket'],
    ...over,
  };
  const rec = connectCloudStt(provider, opts, { turn: (text, settled, ended) => heard.turns.push({ text, settled, ended }), error: (e) => heard.errors.push(e) });
  return { rec, heard, token: opts.token };
}

// Sends 0.1 s frames of a quiet tone until `done` holds; fails saying what it waited for.
async function streamUntil(rec: CloudRecognizer, done: () => boolean, what: string) {
  const frame = pcm16(Float32Array.from({ length: 1600 }, (_, i) => 0.1 * Math.sin(i / 5)));
  const until = Date.now() + 30_000;
  while (!done()) {
    if (Date.now() > until) throw new Error(`waited 30 s for ${what}`);
    rec.send(frame);
    await new Promise((r) => setTimeout(r, 20));
  }
}

async function waitFor(done: () => boolean, what: string) {
  const until = Date.now() + 30_000;
  while (!done()) {
    if (Date.now() > until) throw new Error(`waited 30 s for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

const sessions = async () => (await standIn.control<{ sessions: Session[] }>('stt.sessions')).sessions;

// The stand-in's record of the latest session once `ok` holds for it.
async function latestSession(ok: (s: Session) => boolean, what: string): Promise<Session> {
  const until = Date.now() + 30_000;
  for (;;) {
    const last = (await sessions()).at(-1);
    if (last && ok(last)) return last;
    if (Date.now() > until) throw new Error(`waited 30 s for ${what}; the stand-in has ${JSON.stringify(last)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

describe.each(PROVIDERS)('the %s client', (provider) => {
  it('streams the audio, reports the turn as it grows and ends where the provider ends it, then closes cleanly', async () => {
    await standIn.control('stt.script', {
      provider,
      steps: [{ partial: 'create a' }, { say: 'create a todo', afterBytes: 6400 }, { say: 'to fix the login', end: true, afterBytes: 12_800 }, { say: 'thanks', end: true, afterBytes: 19_200 }],
    });
    const { rec, heard, token } = await connect(provider);
    await rec.ready;
    await streamUntil(rec, () => heard.turns.filter((t) => t.ended).length === 2, 'two ended turns');
    expect(heard.turns.filter((t) => t.ended).map((t) => t.text)).toEqual(['create a todo to fix the login', 'thanks']);
    // Unsettled words first; Soniox reports the settled start of the turn before its end.
    expect(heard.turns[0]).toMatchObject({ settled: false, ended: false });
    expect(heard.turns).toContainEqual({ text: 'create a', settled: false, ended: false });
    expect(heard.turns).toContainEqual({ text: 'create a todo', settled: provider === 'soniox', ended: false });
    rec.close();
    const s = await latestSession((x) => x.finished && x.closedBy === 'client', 'the client to finish the session');
    expect(heard.errors).toEqual([]);
    expect(s.token).toBe('issued');
    expect(s.protocols).toEqual([provider === 'soniox' ? 'soniox-api-key' : 'bearer', '(token)']);
    expect(JSON.stringify(s)).not.toContain(token);
    expect(s.oddFrames).toBe(0);
    expect(s.audioBytes).toBe(s.audioFrames * 3200);
  });
});

describe('what the clients tell the providers', () => {
  it('Soniox: the start request names the model, the PCM format, the language, the endpoint tuning and the key terms', async () => {
    const { rec } = await connect('soniox', { language: 'de', keyTerms: ['git', 'commit', 'push'] });
    await rec.ready;
    const s = await latestSession((x) => x.config !== null, 'the start request');
    expect(s.config).toEqual({
      model: 'stt-rt-v5',
      audio_format: 'pcm_s16le',
      sample_rate: 16_000,
      num_channels: 1,
      language_hints: ['de'],
      enable_endpoint_detection: true,
      endpoint_sensitivity: -0.5,
      context: { terms: ['git', 'commit', 'push'] },
    });
    rec.close();
    // An older model chosen in the settings is not sent what it would refuse.
    const older = await connect('soniox', { model: 'stt-rt-v4' });
    await older.rec.ready;
    const s4 = await latestSession((x) => x.config?.model === 'stt-rt-v4', 'the older model\u2019s start request');
    expect(s4.config).not.toHaveProperty('endpoint_sensitivity');
    expect(older.heard.errors).toEqual([]);
    older.rec.close();
  });

  it('Deepgram: the address names the model, the PCM format, the end-of-turn threshold, the language and the key terms', async () => {
    await standIn.control('stt.script', { provider: 'deepgram', steps: [{ say: 'hallo', end: true }] });
    const { rec, heard } = await connect('deepgram', { model: 'flux-general-multi', language: 'de', keyTerms: ['git', 'commit', 'push'] });
    await rec.ready;
    await streamUntil(rec, () => heard.turns.some((t) => t.ended), 'the turn');
    const s = await latestSession(() => true, 'the session');
    expect(s.query).toEqual({ model: 'flux-general-multi', encoding: 'linear16', sample_rate: '16000', eot_threshold: '0.7', language_hint: 'de', keyterm: ['git', 'commit', 'push'] });
    rec.close();
  });
});

describe.each(PROVIDERS)('how a %s session fails', (provider) => {
  const name = provider === 'soniox' ? 'Soniox' : 'Deepgram';

  it.each([
    ['a token the backend never issued', () => Promise.resolve(`stt_${provider}_forged`)],
    ['a token issued for the other provider', () => issuedToken(provider === 'soniox' ? 'deepgram' : 'soniox')],
  ])('refuses %s with a clear error, once', async (_what, token) => {
    const { rec, heard } = await connect(provider, { token: await token() });
    // Deepgram refuses the handshake; Soniox opens the socket and refuses the start request.
    if (provider === 'deepgram') await expect(rec.ready).rejects.toThrow(name);
    await waitFor(() => heard.errors.length > 0, 'the error');
    expect(heard.errors).toEqual([provider === 'soniox' ? 'Soniox refused the speech token: Invalid or expired temporary API key' : 'Deepgram refused the connection (the speech token may have expired)']);
  });

  it.each([
    ['text that is not JSON', 'not json'],
    ['JSON of the wrong shape', provider === 'soniox' ? '{"tokens":[{"is_final":true}]}' : '{"type":"TurnInfo","event":"Update"}'],
    ['a JSON list', '[1,2]'],
  ])('stops on %s and says so', async (_what, raw) => {
    await standIn.control('stt.script', { provider, steps: [{ partial: 'open the' }, { raw }, { say: 'never heard', end: true }] });
    const { rec, heard } = await connect(provider);
    await rec.ready;
    await streamUntil(rec, () => heard.errors.length > 0, 'the error');
    expect(heard.errors).toEqual([`${name} sent a message this client cannot read`]);
    expect(heard.turns.some((t) => t.text.includes('never'))).toBe(false);
    await latestSession((s) => s.closedBy === 'client', 'the client to close the socket');
  });

  it('reports the provider closing mid-turn, and that what was said last was not heard', async () => {
    await standIn.control('stt.script', { provider, steps: [{ partial: 'stop the' }, { close: 1011, reason: 'internal error', afterBytes: 6400 }] });
    const { rec, heard } = await connect(provider);
    await rec.ready;
    await streamUntil(rec, () => heard.errors.length > 0, 'the error');
    expect(heard.errors).toEqual([`${name} closed the connection mid-turn (1011: internal error); what was said last was not heard`]);
    expect(heard.turns.every((t) => !t.ended)).toBe(true);
  });

  it('a provider error message ends the session with its own words', async () => {
    const raw = provider === 'soniox' ? '{"error_code":503,"error_message":"Service overloaded"}' : '{"type":"Error","sequence_id":3,"code":"INTERNAL_SERVER_ERROR","description":"Service overloaded"}';
    await standIn.control('stt.script', { provider, steps: [{ raw }] });
    const { rec, heard } = await connect(provider);
    await rec.ready;
    await streamUntil(rec, () => heard.errors.length > 0, 'the error');
    expect(heard.errors).toEqual([provider === 'soniox' ? 'Soniox reported Service overloaded (503)' : 'Deepgram reported Service overloaded (INTERNAL_SERVER_ERROR)']);
  });
});
