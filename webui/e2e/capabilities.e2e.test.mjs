// An agent acting on the screen through the frontend socket, against the stand-in: a surface it
// renders shows (its text as text), a control it sets is read back, a status change waits for
// the user and a failed one is reported as failed; and windows it opens fill a pinned grid
// until the user is offered the automatic layout. Screenshots go to QUELLMOTH_SCREENSHOTS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness, until } from './harness.mjs';
import { signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
let page;
let todos;
before(async () => {
  h = await startHarness();
  page = await signedInPage(h, SEED_EMAIL);
  await page.getByRole('region', { name: 'Board cards' }).waitFor({ timeout: scaled(30_000) });
  const dump = await h.control('model.dump');
  const me = dump.projects.find((p) => p.name === 'Launch plan').ownerId;
  const mine = new Set(dump.projects.filter((p) => p.ownerId === me).map((p) => p.id));
  todos = dump.todos.filter((t) => mine.has(t.projectId) && t.status !== 'DELETED' && t.content);
  // The page's socket is confirmed before an agent can reach it.
  await until(async () => (await h.control('frontend.tabs')).tabs.some((t) => t.confirmed && t.open), "the page's socket confirmed");
});
after(async () => h?.close());

const agent = (functionName, args) => h.control('frontend.callAgent', { functionName, args, ms: 15_000 });
const ok = async (functionName, args) => {
  const answer = await agent(functionName, args);
  assert.equal(answer.success, true, `${functionName} ${JSON.stringify(args)}: ${answer.error}`);
  return answer.result;
};

test('an agent opens a todo, renders its panel and changes its status with the user\'s consent', { timeout: scaled(90_000) }, async () => {
  const todo = todos.find((t) => t.content.startsWith('Survey three competitors'));
  await ok('control_set', { control: 'todo.open', target: todo.id, value: true });
  await page.waitForURL(`**/t/${todo.id}`);
  assert.deepEqual(await ok('control_get', { control: 'todo.open', target: todo.id }), { value: todo.id });

  const content = '## Pricing so far\n- **Acme** charges `$10` a seat\n- [Their page](javascript:alert(1))\n\n<img src=x onerror="window.__hit=1">';
  assert.deepEqual(await ok('surface_render', { surface: 'chat.panel', target: todo.id, content }), { ok: true });
  const panel = page.getByRole('complementary', { name: 'Agent panel' });
  await panel.getByRole('heading', { name: 'Pricing so far' }).waitFor();
  await panel.getByText('<img src=x onerror="window.__hit=1">').waitFor();
  assert.equal(await panel.locator('img').count(), 0, 'raw HTML stays text');
  await panel.getByRole('link', { name: 'Their page' }).click();
  assert.equal(await page.evaluate(() => window.__hit ?? null), null);
  assert.match(page.url(), new RegExp(`/t/${todo.id}$`), 'a script link is not followed');

  assert.equal((await agent('surface_render', { surface: 'window', target: todo.id, content: todo.id })).error, 'Unknown surface: window');

  // The status change waits on the user; it is saved only after "Allow".
  const pending = agent('control_set', { control: 'todo.status', target: todo.id, value: '"DONE"' });
  const question = page.getByRole('alertdialog', { name: 'Change the status?' });
  await question.waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'capabilities-ask-1280x800.png') });
  await question.getByRole('button', { name: 'Allow' }).click();
  assert.equal((await pending).success, true);
  assert.equal((await h.control('model.dump')).todos.find((t) => t.id === todo.id).status, 'DONE');
  assert.deepEqual(await ok('control_get', { control: 'todo.status', target: todo.id }), { value: 'DONE' });

  // A change the service refuses is the agent's failure.
  await h.control('model.fail', { path: 'todo.updateStatus', message: 'Status change refused' });
  const refused = agent('control_set', { control: 'todo.status', target: todo.id, value: 'READY' });
  await question.getByRole('button', { name: 'Allow' }).click();
  const answer = await refused;
  assert.equal(answer.success, false);
  assert.equal(answer.error, 'Status change refused');
  await h.control('model.clearFaults');

  if (shots) await page.screenshot({ path: path.join(shots, 'capabilities-panel-1280x800.png') });
  await page.setViewportSize({ width: 800, height: 600 });
  await panel.waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'capabilities-panel-800x600.png') });
  await page.setViewportSize({ width: 1280, height: 800 });
  await ok('surface_clear', { surface: 'chat.panel', target: todo.id });
  await panel.waitFor({ state: 'detached' });
  await ok('control_set', { control: 'todo.open', target: todo.id, value: false });
  await page.getByRole('region', { name: 'Board cards' }).waitFor();

  // A board card opened twice with one reference is one card, created only by the first call.
  const card = { kind: 'card', ref: 'https://example.org/pricing', title: 'Pricing pages' };
  const first = await ok('ui_call', { method: 'surface.open', params: card });
  assert.equal(first.created, true);
  assert.match(first.id, /^example\.org-[0-9a-z]+$/);
  assert.deepEqual(await ok('ui_call', { method: 'surface.open', params: card }), { kind: 'card', id: first.id, created: false });
  const described = await ok('ui_call', { method: 'ui.describe' });
  assert.deepEqual(
    described.surfaces.filter((x) => x.kind === 'card' && x.id === first.id).map((x) => x.title),
    ['Pricing pages'],
  );
  assert.deepEqual(await ok('ui_call', { method: 'surface.close', params: { kind: 'card', id: first.id } }), { ok: true });
});

test('windows an agent opens fill a pinned grid; a full grid offers "Switch to Auto layout"', { timeout: scaled(90_000) }, async () => {
  assert.ok(todos.length >= 7, 'the seed has seven todos');
  const open = (t) => agent('ui_call', { method: 'surface.open', params: { kind: 'window', ref: t.id, title: t.content } });
  assert.deepEqual((await open(todos[0])).result, { kind: 'window', id: todos[0].id, created: true });
  // The grid is chosen in the view options, whose button shows the grid's label.
  const viewOptions = page.getByRole('button', { name: 'View options' });
  await viewOptions.click();
  await page.getByRole('menuitemradio', { name: '3×2' }).click();
  await until(async () => (await viewOptions.innerText()).trim() === '3×2', 'the view options showing 3×2');
  for (const t of todos.slice(1, 6)) assert.equal((await open(t)).success, true);
  const full = await open(todos[6]);
  assert.equal(full.success, false);
  assert.equal(full.error, 'no free window slot in the current grid');
  const windows = page.getByRole('dialog');
  for (const t of todos.slice(0, 6)) await windows.filter({ has: page.getByText(t.content, { exact: true }) }).first().waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'windows-grid-1280x800.png') });

  // The user docks one, the agent fills its cell, and the docked one cannot come back.
  await page.getByRole('button', { name: `Dock ${todos[5].content}` }).click();
  assert.equal((await open(todos[6])).success, true);
  await page.getByRole('button', { name: `Show ${todos[5].content}` }).click();
  const notice = page.getByText('No free window slot', { exact: true });
  await notice.waitFor();
  await page.getByText('Your pinned grid is full. Auto layout grows to fit new windows — or close a preview first.', { exact: true }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'windows-grid-full-1280x800.png') });
  await page.getByRole('button', { name: 'Switch to Auto layout' }).click();
  await until(async () => (await viewOptions.innerText()).trim() === 'Auto', 'the view options showing Auto');
  await page.getByRole('dialog', { name: todos[5].content }).waitFor();
  const described = await ok('ui_call', { method: 'ui.describe' });
  assert.equal(described.surfaces.filter((s) => s.kind === 'window').length, 7);
  await page.setViewportSize({ width: 800, height: 600 });
  await page.getByRole('dialog', { name: todos[0].content }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'windows-grid-800x600.png') });
  await page.setViewportSize({ width: 1280, height: 800 });
});
