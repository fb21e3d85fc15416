// The assistant listening through a paid speech provider in Chromium: the fake capture plays
// fixtures/start-the-tests.wav as the microphone, the detector runs for real and hands its
// frames to the provider's client, which streams them as 16-bit PCM to the stand-in's provider
// socket (this build points the providers there). The stand-in says the scripted words once it
// has received half a second of audio; the model's answer shows in the panel. In the default
// "pro" mode English falls back to Deepgram, other languages to Soniox.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { signedInPage } from './board.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const WAV = path.join(here, 'fixtures', 'start-the-tests.wav');
const SEED_EMAIL = 'newcomer@quellmoth.test';
// Half a second of 16 kHz 16-bit audio.
const HALF_SECOND = 16_000;

let h;
before(async () => {
  h = await startHarness({ chromiumArgs: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', `--use-file-for-fake-audio-capture=${WAV}`] });
});
after(async () => h?.close());

// A signed-in page whose stored voice settings are `state` (the defaults otherwise), with the trace on.
async function pageWith(state) {
  const page = await signedInPage(h, SEED_EMAIL);
  await page.addInitScript((s) => {
    localStorage.setItem('voice-agent-settings', JSON.stringify({ state: s, version: 1 }));
    localStorage.setItem('corvaneTrace', '1');
  }, state);
  await page.reload();
  await page.getByRole('button', { name: 'Talk to Corvane' }).waitFor({ timeout: scaled(30_000) });
  return page;
}

const trace = (page) => page.evaluate(() => (globalThis.__corvaneTrace ?? []).filter((e) => e.type !== 'level').map(({ type, summary }) => ({ type, summary })));

async function talk(page, answer) {
  await page.getByRole('button', { name: 'Talk to Corvane' }).click();
  const panel = page.getByRole('region', { name: 'Corvane' });
  // Loading the detector's model and compiling the runtime's WebAssembly is slow on a loaded machine.
  await panel
    .getByText(answer)
    .waitFor({ timeout: scaled(240_000) })
    .catch(async (e) => {
      throw new Error(`${e.message}\ntrace: ${JSON.stringify(await trace(page))}\nsessions: ${JSON.stringify((await h.control('stt.sessions')).sessions)}`);
    });
  return panel;
}

test('in the default mode English goes to Deepgram: the microphone is streamed, its end of turn is answered', { timeout: scaled(300_000) }, async () => {
  await h.control('corvane.script', { replies: [{ text: 'Starting them.' }] });
  await h.control('stt.script', { provider: 'deepgram', steps: [{ partial: 'start the' }, { say: 'start the tests now', end: true, afterBytes: HALF_SECOND }] });
  const page = await pageWith({});
  const panel = await talk(page, 'Starting them.');
  await panel.getByText('start the tests now').waitFor();
  await shoot(page, 'corvane-deepgram');
  const llm = (await h.control('corvane.calls')).llm;
  assert.deepEqual(llm.at(-1).messages.at(-1), { role: 'user', content: 'start the tests now' });
  const [s] = (await h.control('stt.sessions')).sessions;
  assert.equal(s.provider, 'deepgram');
  assert.equal(s.token, 'issued');
  assert.deepEqual(s.protocols, ['bearer', '(token)']);
  assert.deepEqual(s.query, { model: 'flux-general-en', encoding: 'linear16', sample_rate: '16000', eot_threshold: '0.7' });
  assert.ok(s.audioBytes >= HALF_SECOND && s.oddFrames === 0, `the microphone was streamed as 16-bit PCM: ${JSON.stringify(s)}`);
  const events = await trace(page);
  assert.ok(
    events.findIndex((e) => e.type === 'stt' && e.summary === 'partial: start the') < events.findIndex((e) => e.type === 'stt' && e.summary === 'complete: start the tests now'),
    `the words showed before the turn ended: ${JSON.stringify(events)}`,
  );
  // Ending the session finishes the provider's session the way it asks.
  await panel.getByRole('button', { name: 'Close Corvane' }).click();
  await until(async () => (await h.control('stt.sessions')).sessions[0].finished, 'the Deepgram session to be finished');
  await page.context().close();
});

test('in the default mode German goes to Soniox with the key terms', { timeout: scaled(300_000) }, async () => {
  await h.control('stt.reset');
  await h.control('corvane.script', { replies: [{ text: 'Ich starte sie.' }] });
  await h.control('stt.script', { provider: 'soniox', steps: [{ say: 'starte die Tests', end: true, afterBytes: HALF_SECOND }] });
  const page = await pageWith({ sttLang: 'de' });
  await talk(page, 'Ich starte sie.');
  const [s] = (await h.control('stt.sessions')).sessions;
  assert.equal(s.provider, 'soniox');
  assert.deepEqual(s.protocols, ['soniox-api-key', '(token)']);
  assert.equal(s.config.model, 'stt-rt-v5');
  assert.deepEqual(s.config.language_hints, ['de']);
  assert.deepEqual(s.config.context, { terms: ['git', 'commit', 'push'] });
  assert.equal(s.config.endpoint_sensitivity, -0.5);
  const llm = (await h.control('corvane.calls')).llm;
  assert.deepEqual(llm.at(-1).messages.at(-1), { role: 'user', content: 'starte die Tests' });
  await page.context().close();
});

test('the provider closing mid-turn shows why the assistant stopped listening, and typing still works', { timeout: scaled(300_000) }, async () => {
  await h.control('stt.reset');
  await h.control('corvane.script', { replies: [{ text: 'Here they are.' }] });
  await h.control('stt.script', { provider: 'deepgram', steps: [{ partial: 'start the' }, { close: 1011, reason: 'internal error', afterBytes: HALF_SECOND }] });
  const page = await pageWith({});
  await page.getByRole('button', { name: 'Talk to Corvane' }).click();
  const panel = page.getByRole('region', { name: 'Corvane' });
  await panel.getByText('Deepgram closed the connection mid-turn (1011: internal error); what was said last was not heard').waitFor({ timeout: scaled(240_000) });
  await shoot(page, 'corvane-provider-closed');
  const input = panel.getByRole('textbox', { name: 'Message Corvane' });
  await until(() => input.isEnabled(), 'the input to be enabled');
  await input.fill('list my todos');
  await input.press('Enter');
  await panel.getByText('Here they are.').waitFor({ timeout: scaled(60_000) });
  assert.deepEqual((await h.control('corvane.calls')).llm.at(-1).messages.at(-1), { role: 'user', content: 'list my todos' });
  await page.context().close();
});
