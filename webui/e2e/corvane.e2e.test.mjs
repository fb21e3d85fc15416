// The board's assistant against the stand-in, as a user talks to it by typing: the scripted model
// calls a tool, the board shows the effect, and the turn lands in the assistant's thread todo.
// Screenshots go to QUELLMOTH_SCREENSHOTS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
let page;
before(async () => {
  h = await startHarness();
  page = await signedInPage(h, SEED_EMAIL);
  await card('Research').waitFor({ timeout: scaled(30_000) });
});
after(async () => h?.close());

const board = () => page.getByRole('region', { name: 'Board cards' });
const card = (name) => board().getByRole('region', { name, exact: true });
const assistant = () => page.getByRole('region', { name: 'Corvane' });
test('a typed request makes the model call a tool, and the board shows its effect', { timeout: scaled(90_000) }, async () => {
  const { todos } = await h.control('model.dump');
  const target = todos.find((t) => t.content === 'Compress the hero images');
  assert.ok(target, 'the seed has the todo');
  await h.control('corvane.script', {
    replies: [
      { text: 'Renaming it now.', toolCalls: [{ id: 'call-1', name: 'update_todo', args: { todoId: target.id, title: 'Compress and lazy-load the hero images' } }] },
      { text: 'Done — it is renamed.' },
    ],
  });
  if (shots) {
    await page.setViewportSize({ width: 800, height: 600 });
    await page.getByRole('button', { name: 'Talk to Corvane' }).waitFor();
    await page.screenshot({ path: path.join(shots, 'corvane-launcher-800x600.png') });
    await page.setViewportSize({ width: 1280, height: 800 });
  }
  await page.getByRole('button', { name: 'Talk to Corvane' }).click();
  const panel = assistant();
  const input = panel.getByRole('textbox', { name: 'Message Corvane' });
  await until(async () => input.isEnabled(), 'the assistant started');
  // The caret is in the input as soon as it can take text, without another click.
  await until(async () => input.evaluate((el) => el === document.activeElement), 'the input to have the focus');
  // This browser has no speech recognition reachable here: the status line says so.
  await panel.getByRole('status').waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'corvane-started-1280x800.png') });
  await input.fill('Rename the hero images todo to mention lazy loading');
  await panel.getByRole('button', { name: 'Send' }).click();
  await card('Website').getByRole('listitem').filter({ hasText: 'Compress and lazy-load the hero images' }).waitFor({ timeout: scaled(30_000) });
  await panel.getByText('Done — it is renamed.').waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'corvane-turn-1280x800.png') });

  const calls = await h.control('corvane.calls');
  assert.equal(calls.llm.length, 2);
  assert.equal(calls.llm[0].tools.length, 17);
  assert.deepEqual(calls.llm[1].messages.at(-1).role, 'tool');
  // The first user turn made the thread todo; the assistant's turn was written into it in order.
  const rpc = (await h.control('web.calls')).calls;
  const created = rpc.find((c) => c.path === 'project.createTodo' && c.input?.['0']?.kind === 'orchestrator') ?? rpc.find((c) => c.path === 'project.createTodo' && c.input?.kind === 'orchestrator');
  assert.ok(created, 'the thread todo was created');
  const threadId = (created.input['0'] ?? created.input).todoId;
  const types = await until(async () => {
    const w = (await h.control('corvane.writes')).writes.filter((x) => x.payload.todoId === threadId).map((x) => x.type);
    return w.at(-1) === 'todo:msg_done' && w;
  }, 'the turn was written');
  assert.deepEqual(types, ['todo:msg_start', 'block:start_universal', 'BLOCK_UPDATE', 'block:end', 'block:start_universal', 'block:message', 'block:end', 'todo:msg_done']);
  assert.equal(await page.evaluate((p) => localStorage.getItem(`orchestratorThread:${p}`), target.projectId), threadId);

  await page.setViewportSize({ width: 800, height: 600 });
  await panel.getByText('Done — it is renamed.').waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'corvane-turn-800x600.png') });
  await page.setViewportSize({ width: 1280, height: 800 });
});

test('a failed turn says so until the next turn answers', { timeout: scaled(60_000) }, async () => {
  const panel = assistant();
  const input = panel.getByRole('textbox', { name: 'Message Corvane' });
  await h.control('corvane.fail', { endpoint: 'llm', status: 503 });
  await input.fill('What is running?');
  await panel.getByRole('button', { name: 'Send' }).click();
  const failure = panel.getByRole('status').filter({ hasText: 'The language model failed (503)' });
  await failure.waitFor();
  await h.control('corvane.script', { replies: [{ text: 'Nothing is running.' }] });
  await input.fill('And now?');
  await panel.getByRole('button', { name: 'Send' }).click();
  await panel.getByText('Nothing is running.').waitFor();
  await failure.waitFor({ state: 'detached' });
  // The notice of why it does not listen is not an error and stays.
  await panel.getByRole('status').waitFor();
});

test('a tool acts through the agent capabilities: a web page put on the board as a card', { timeout: scaled(60_000) }, async () => {
  await h.control('corvane.script', {
    replies: [{ toolCalls: [{ id: 'call-2', name: 'show_on_board', args: { ref: 'https://example.com/pricing', title: 'Pricing reference' } }] }, { text: 'It is on the board.' }],
  });
  const panel = assistant();
  await panel.getByRole('textbox', { name: 'Message Corvane' }).fill('Pin the pricing page to the board');
  await panel.getByRole('button', { name: 'Send' }).click();
  await board().getByRole('article', { name: 'Pricing reference' }).waitFor({ timeout: scaled(30_000) });
  await panel.getByText('It is on the board.').waitFor();
  const surfaces = (await h.control('model.dump')).surfaces ?? null;
  if (surfaces) assert.ok(JSON.stringify(surfaces).includes('https://example.com/pricing'));
});

test('set_layout re-tiles the windows with the preset the model names, and the layout control shows it', { timeout: scaled(60_000) }, async () => {
  await h.control('corvane.script', {
    replies: [{ toolCalls: [{ id: 'call-3', name: 'set_layout', args: { preset: '2x2' } }] }, { text: 'Two by two.' }],
  });
  const panel = assistant();
  await panel.getByRole('textbox', { name: 'Message Corvane' }).fill('Tile the windows two by two');
  await panel.getByRole('button', { name: 'Send' }).click();
  await panel.getByText('Two by two.').waitFor({ timeout: scaled(30_000) });
  await panel.getByRole('listitem').filter({ hasText: 'set_layout: Windows tiled as 2x2.' }).waitFor();
  await page.getByRole('button', { name: 'View options' }).filter({ hasText: '2×2' }).waitFor();
  const calls = (await h.control('corvane.calls')).llm;
  assert.equal(calls.at(-1).messages.at(-1).content, 'Windows tiled as 2x2.');
});

test('in the desktop shell the voice settings say the offline recognition hears through the system microphone, which the web view does not list', { timeout: scaled(90_000) }, async () => {
  const { token } = await h.control('web.oneTimeToken', { email: SEED_EMAIL });
  const desk = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${encodeURIComponent(token)}`], { contextOptions: { viewport: { width: 1280, height: 800 } } });
  try {
    await desk.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(30_000) });
    assert.deepEqual(await desk.evaluate(async () => (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.kind === 'audioinput').length), 0);
    await desk.getByRole('button', { name: 'Talk to Corvane' }).click();
    await desk.getByRole('region', { name: 'Corvane' }).getByRole('button', { name: 'Voice settings' }).click();
    const dialog = desk.getByRole('dialog', { name: 'Voice settings' });
    await dialog.getByRole('combobox', { name: 'Mode' }).selectOption('local');
    assert.equal(await dialog.getByRole('combobox', { name: 'Recognition' }).locator('option:checked').textContent(), 'Offline recognition (English)');
    const mic = dialog.getByRole('region', { name: 'Microphone' });
    await mic.getByText('The offline recognition listens through the system’s default microphone.').waitFor();
    assert.equal(await dialog.getByText('No microphone found').count(), 0);
    await mic.scrollIntoViewIfNeeded();
    await shoot(desk, 'corvane-voice-settings-desktop');
  } finally {
    await desk.context().close();
  }
});

test('closing the assistant ends the session; without the runtime a start says what failed', { timeout: scaled(60_000) }, async () => {
  await assistant().getByRole('button', { name: 'Close Corvane' }).click();
  await page.getByRole('button', { name: 'Talk to Corvane' }).waitFor();
  await page.route('**/vendor/vad/bundle.min.js', (r) => r.fulfill({ status: 404, body: 'gone' }));
  await page.reload();
  await card('Research').waitFor({ timeout: scaled(30_000) });
  await page.getByRole('button', { name: 'Talk to Corvane' }).click();
  await assistant().getByRole('status').filter({ hasText: 'Failed to load /vendor/vad/bundle.min.js' }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'corvane-failed-1280x800.png') });
  await page.unroute('**/vendor/vad/bundle.min.js');
  await assistant().getByRole('button', { name: 'Start' }).click();
  await until(async () => assistant().getByRole('textbox', { name: 'Message Corvane' }).isEnabled(), 'the retry started');
});
