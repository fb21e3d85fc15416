// The assistant listening to a recorded voice: Chromium's fake capture plays
// fixtures/start-the-tests.wav as the microphone (Flite's "rms" voice saying "Start the tests
// now.", 0.4 s of silence before and 1.6 s after, 16 kHz mono, looped by the browser). The
// voice-activity detector runs for real on it; the recogniser is a stand-in that says its
// words the moment speech starts, so the test shows that the turn ends on the detector's
// silence and not on the recogniser's final word.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { signedInPage } from './board.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const WAV = path.join(here, 'fixtures', 'start-the-tests.wav');
const SEED_EMAIL = 'newcomer@quellmoth.test';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

// Runs in the page before its scripts: the local voice with the browser's recognition, the
// debug trace on, and a recogniser whose final words come as soon as the detector hears speech.
function listeningPage() {
  localStorage.setItem('voice-agent-settings', JSON.stringify({ state: { voiceMode: 'local', sttProvider: 'webspeech' }, version: 1 }));
  localStorage.setItem('corvaneTrace', '1');
  const recognizers = [];
  class StandInRecognition {
    constructor() {
      recognizers.push(this);
    }
    start() {}
    stop() {}
  }
  window.SpeechRecognition = StandInRecognition;
  window.webkitSpeechRecognition = StandInRecognition;
  const list = [];
  const push = list.push.bind(list);
  let said = false;
  list.push = (...entries) => {
    const n = push(...entries);
    for (const e of entries) {
      if (!said && e.type === 'vad' && e.summary === 'speech') {
        said = true;
        const result = Object.assign([{ transcript: 'start the tests now' }], { isFinal: true });
        recognizers.at(-1)?.onresult?.({ resultIndex: 0, results: [result] });
      }
    }
    return n;
  };
  globalThis.__corvaneTrace = list;
}

let h;
let page;
before(async () => {
  h = await startHarness({ chromiumArgs: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', `--use-file-for-fake-audio-capture=${WAV}`] });
  page = await signedInPage(h, SEED_EMAIL);
  await page.addInitScript(listeningPage);
  await page.reload();
  await page.getByRole('button', { name: 'Talk to Corvane' }).waitFor({ timeout: scaled(30_000) });
});
after(async () => h?.close());

const assistant = () => page.getByRole('region', { name: 'Corvane' });
const trace = () => page.evaluate(() => (globalThis.__corvaneTrace ?? []).map(({ type, summary }) => ({ type, summary })));

test('the detector hears the recorded voice: speech, level, and the turn ending on its silence', { timeout: scaled(300_000) }, async () => {
  await h.control('corvane.script', { replies: [{ text: 'Starting them.' }] });
  await page.getByRole('button', { name: 'Talk to Corvane' }).click();
  const panel = assistant();
  await until(async () => panel.getByRole('textbox', { name: 'Message Corvane' }).isEnabled(), 'the assistant started');
  const spoken = (e) => e.type !== 'level';
  // What it heard is shown with a moment to take it back before it goes to the model.
  const heard = panel.getByRole('group', { name: 'Heard' });
  await heard
    .waitFor({ timeout: scaled(240_000) })
    .catch(async (e) => {
      throw new Error(`${e.message}\ntrace: ${JSON.stringify((await trace()).filter(spoken))}`);
    });
  assert.match(await heard.textContent(), /“start the tests now”/);
  await heard.getByRole('button', { name: 'Cancel' }).waitFor();
  // Both sizes while it is shown, as far as its moment lasts.
  await shoot(page, 'corvane-heard-review');
  await panel
    .getByText('Starting them.')
    // Loading the detector's model and compiling the runtime's WebAssembly is slow on a loaded machine.
    .waitFor({ timeout: scaled(240_000) })
    .catch(async (e) => {
      throw new Error(`${e.message}\ntrace: ${JSON.stringify((await trace()).filter(spoken))}\nlevels: ${(await trace()).filter((x) => x.type === 'level').length}`);
    });
  if (shots) await page.screenshot({ path: path.join(shots, 'corvane-heard-1280x800.png') });
  const events = await trace();
  const at = (type, summary) => events.findIndex((e) => e.type === type && (typeof summary === 'string' ? e.summary === summary : summary.test(e.summary)));
  const speech = at('vad', 'speech');
  const partial = at('stt', 'partial: start the tests now');
  const silence = events.findIndex((e, i) => i > speech && e.type === 'vad' && e.summary === 'silence');
  const complete = at('stt', 'complete: start the tests now');
  assert.ok(speech >= 0, `the detector heard speech: ${JSON.stringify(events.filter(spoken))}`);
  assert.ok(speech < partial && partial < silence && silence < complete, `the turn ended on silence: ${JSON.stringify(events.filter(spoken))}`);
  // It went to the model only after it had been shown for its moment.
  const shown = at('review', /ms: start the tests now$/);
  const went = at('review', 'sent');
  assert.ok(silence < shown && shown < went && went < complete, `shown, then sent: ${JSON.stringify(events.filter(spoken))}`);
  const waited = await page.evaluate(() => {
    const list = globalThis.__corvaneTrace;
    const shownAt = list.find((e) => e.type === 'review' && e.summary.endsWith('ms: start the tests now'))?.at;
    const wentAt = list.find((e) => e.type === 'review' && e.summary === 'sent')?.at;
    return wentAt - shownAt;
  });
  assert.ok(waited >= 2000, `shown ${waited} ms before it went`);
  assert.ok(events.some((e) => e.type === 'level' && Number(e.summary) > 0.05), 'the input level rose with the voice');
  const llm = (await h.control('corvane.calls')).llm;
  assert.equal(llm.length, 1);
  assert.deepEqual(llm[0].messages.at(-1), { role: 'user', content: 'start the tests now' });
});

test('the voice settings list the microphones once allowed, and a changed choice restarts the session', { timeout: scaled(90_000) }, async () => {
  const panel = assistant();
  await panel.getByRole('button', { name: 'Voice settings' }).click();
  const dialog = page.getByRole('dialog', { name: 'Voice settings' });
  await dialog.waitFor();
  const allow = dialog.getByRole('button', { name: 'Allow microphone' });
  if (await allow.isVisible()) await allow.click();
  const device = dialog.getByRole('combobox', { name: 'Input device' });
  await device.waitFor();
  const names = await device.getByRole('option').allTextContents();
  assert.equal(names[0], 'System default');
  assert.ok(names.length >= 2, `the fake microphone is listed: ${names}`);
  assert.equal(await dialog.getByRole('combobox', { name: 'Mode' }).inputValue(), 'local');
  // The open dialog covers the assistant's panel like the rest of the page. It hides the rest
  // from the accessibility tree too, so the panel is found by its class.
  const covering = await page.locator('.corvane-actions').evaluate((el) => {
    const r = el.getBoundingClientRect();
    return document.elementFromPoint(r.right - 4, r.top + r.height / 2)?.getAttribute('data-slot') ?? null;
  });
  assert.equal(covering, 'dialog-overlay');
  await shoot(page, 'corvane-voice-settings');
  const listening = async () => (await trace()).filter((e) => e.type === 'state' && e.summary === 'listening').length;
  const before = await listening();
  await dialog.getByRole('combobox', { name: 'Language' }).selectOption('de');
  await dialog.getByRole('button', { name: 'Close' }).click();
  await dialog.waitFor({ state: 'detached' });
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('voice-agent-settings')).state);
  assert.equal(stored.sttLang, 'de');
  // The session starts again with the new language and keeps the conversation.
  await until(async () => (await listening()) > before && panel.getByRole('textbox', { name: 'Message Corvane' }).isEnabled(), 'the session restarted and listens');
  await panel.getByText('Starting them.').waitFor();
});
