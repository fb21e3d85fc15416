// The realtime socket in Chromium against the stand-in: pushes reach the board, and a dropped
// connection shows that the page is reconnecting, then binds the board's project again.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, startHarness } from './harness.mjs';
import { boardRow, signInWithEmail, storedLayout } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const EMAIL = 'newcomer@quellmoth.test';

// Polls a control until `check` holds (bounded).
async function until(what, read, check) {
  let last;
  for (let i = 0; i < 300; i++) {
    last = await read();
    if (check(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${what}: still ${JSON.stringify(last)}`);
}

async function boardWithRunningTodo(page) {
  await signInWithEmail(h, page, EMAIL);
  const { projects } = await h.control('model.seed');
  const { todos } = await h.control('model.dump');
  const todo = todos.find((t) => t.projectId === projects.launch && t.status === 'RUNNING');
  const row = boardRow(page.getByRole('main'), todo.content);
  await row.waitFor({ timeout: scaled(30_000) });
  // The board's project is bound to this page's socket once it is confirmed.
  const tab = await until('the project bound', () => h.control('frontend.tabs'), (r) => r.tabs.some((t) => t.open && t.projects.includes(projects.launch)));
  return { todo, row, project: projects.launch, tabId: tab.tabs.find((t) => t.open && t.projects.includes(projects.launch)).tabId };
}

const shownAs = (row, status) => until(`the board showing ${status}`, () => row.getAttribute('data-status'), (s) => s === status);

test('a status change pushed by the backend shows on the board', { timeout: scaled(90_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  const { todo, row } = await boardWithRunningTodo(page);
  assert.equal(await row.getAttribute('data-status'), 'RUNNING');
  await h.control('model.setTodoStatus', { todoId: todo.id, status: 'DONE' });
  await shownAs(row, 'DONE');
  await h.control('model.setTodoStatus', { todoId: todo.id, status: 'RUNNING' });
  await shownAs(row, 'RUNNING');
  await context.close();
});

test('a dropped socket shows "Reconnecting…" until a new one is confirmed, which binds the project again and hears pushes', { timeout: scaled(90_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  const { todo, row, project, tabId } = await boardWithRunningTodo(page);
  await h.control('frontend.withholdConfirmation', { on: true });
  try {
    await h.control('frontend.drop', { tab: tabId });
    // Radix keeps a second, screen-reader copy of a new notice for a moment: either will do.
    const notice = page.getByText('Reconnecting…');
    await notice.first().waitFor({ timeout: scaled(15_000) });
    assert.ok(await page.getByText('Restoring your connection.').first().isVisible());
    // The page reconnected at once; its new socket waits for the confirmation.
    await until('a new socket', () => h.control('frontend.tabs'), (r) => r.tabs.some((t) => t.tabId === tabId && t.open && !t.confirmed));
    await h.control('frontend.confirm', { tab: tabId });
    await page.waitForFunction(() => !document.body.textContent.includes('Reconnecting…'), null, { timeout: scaled(15_000) });
  } finally {
    await h.control('frontend.withholdConfirmation', { on: false });
  }
  await until('the project bound again', () => h.control('frontend.tabs'), (r) => r.tabs.some((t) => t.tabId === tabId && t.open && t.projects.includes(project)));
  await h.control('model.setTodoStatus', { todoId: todo.id, status: 'DONE' });
  await shownAs(row, 'DONE');
  await context.close();
});

test('what changed during an outage shows on the board and in the sidebar once the new socket is confirmed', { timeout: scaled(90_000) }, async () => {
  const context = await h.browserContext();
  await storedLayout(context, 'sidebar');
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  const { todo, project, tabId } = await boardWithRunningTodo(page);
  const sidebar = page.getByRole('navigation', { name: 'Sidebar' });
  const done = sidebar.getByRole('checkbox', { name: `Done: ${todo.content}` });
  await h.control('frontend.withholdConfirmation', { on: true });
  try {
    await h.control('frontend.drop', { tab: tabId });
    await until('a new socket', () => h.control('frontend.tabs'), (r) => r.tabs.some((t) => t.tabId === tabId && t.open && !t.confirmed));
    // Nothing of these reaches the page while its socket is unconfirmed and bound to nothing.
    await h.control('board.addTodos', { projectId: project, ungrouped: 1, status: 'TODO', prefix: 'Written while you were away' });
    await h.control('model.setTodoStatus', { todoId: todo.id, status: 'DONE' });
    assert.equal(await done.isChecked(), false);
    await h.control('frontend.confirm', { tab: tabId });
  } finally {
    await h.control('frontend.withholdConfirmation', { on: false });
  }
  await boardRow(page.getByRole('main'), 'Written while you were away 1').waitFor({ timeout: scaled(15_000) });
  await sidebar.getByRole('checkbox', { name: 'Done: Written while you were away 1' }).waitFor({ state: 'attached', timeout: scaled(15_000) });
  await page.waitForFunction((name) => [...document.querySelectorAll(`input[aria-label="${name}"]`)].every((i) => i.checked), `Done: ${todo.content}`, { timeout: scaled(15_000) });
  assert.equal(await boardRow(page, todo.content).getAttribute('data-status'), 'DONE');
  await context.close();
});
