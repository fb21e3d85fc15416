// Presence against the stand-in: the page tells the backend which todos it shows, and a
// notification about a todo already on screen raises no toast, while one about another does.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, startHarness, until } from './harness.mjs';
import { boardRow, signedInPage } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const EMAIL = 'newcomer@quellmoth.test';

test('reports carry the open todo, and its notification shows no toast while another one does', { timeout: scaled(90_000) }, async () => {
  const page = await signedInPage(h, EMAIL);
  const { todos } = await h.control('model.dump');
  const open = todos.find((t) => t.content === 'Compress the hero images');
  const other = todos.find((t) => t.content === 'Fix the broken link in the footer');
  const tab = await until(async () => (await h.control('frontend.tabs')).tabs.find((t) => t.open && t.confirmed), 'a confirmed socket');
  const reports = async () => (await h.control('frontend.sent', { tab: tab.tabId })).messages.filter((m) => m.type === 'frontend:presence_report').map((m) => m.payload);
  // The hello after the confirmation: nothing open yet.
  await until(async () => (await reports()).some((r) => r.hello && r.todoIds.length === 0), 'a hello with no todos');

  await boardRow(page.getByRole('main'), open.content).getByRole('link').click();
  await until(async () => (await reports()).some((r) => r.todoIds.includes(open.id)), 'a report naming the open todo');
  assert.equal((await reports()).at(-1).platform, 'web');

  const notify = (id, todo, title) =>
    h.control('frontend.push', { tab: tab.tabId, message: { type: 'notification:changed', payload: { created: { id, kind: 'todo_needs_you', todoId: todo.id, title, message: todo.content } } } });
  const toast = (title) => page.locator('[data-slot="toast"]', { hasText: title });
  await notify('n-open', open, 'About the open todo');
  await notify('n-other', other, 'About another todo');
  await toast('About another todo').waitFor({ timeout: scaled(15_000) });
  assert.equal(await toast('About the open todo').count(), 0, 'no toast for the todo on screen');

  // Closed again: the report empties.
  await page.goBack();
  await until(async () => (await reports()).at(-1).todoIds.length === 0, 'a report with no todos');
  await page.context().close();
});
