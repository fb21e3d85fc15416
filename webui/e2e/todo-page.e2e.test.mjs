// The todo page against the stand-in, as a user meets it: a streamed agent turn appears and the
// chat follows it to the bottom; scrolling up stops the following until "Scroll to bottom".
// Screenshots go to QUELLMOTH_SCREENSHOTS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness, until } from './harness.mjs';
import { signInWithEmail, storedLayout } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const SURVEY = 'Survey three competitors and summarise their pricing pages';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
let page;
let todoId;
before(async () => {
  h = await startHarness();
  const context = await h.browserContext();
  // The sidebar layout: beside it, the page at 800x600 is narrower than its stacking width.
  await storedLayout(context, 'sidebar');
  page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await h.control('model.seed');
  todoId = (await h.control('model.dump')).todos.find((t) => t.content === SURVEY).id;
  await h.control('chat.addTurns', { todoId, count: 12, size: 400 });
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  await page.goto(`${h.origin}/t/${todoId}`);
  await chat().getByText('Answer 12.', { exact: false }).waitFor({ timeout: scaled(30_000) });
});
after(async () => h?.close());

const chat = () => page.getByRole('log', { name: 'Chat' });
const distanceFromBottom = () => chat().evaluate((el) => el.scrollHeight - el.clientHeight - el.scrollTop);
const frames = (n) => page.evaluate((count) => new Promise((r) => {
  const tick = () => (--count ? requestAnimationFrame(tick) : r());
  requestAnimationFrame(tick);
}), n);
const subscribed = () => until(async () => (await h.control('frontend.tabs')).tabs?.some((t) => t.todos?.includes(todoId)), 'the page subscribed to the todo');

test('a streamed agent turn renders and the chat follows it; scrolling up stops the following', { timeout: scaled(90_000) }, async () => {
  await subscribed();
  await until(async () => (await distanceFromBottom()) <= 1, 'the chat starts at the bottom');
  if (shots) await page.screenshot({ path: path.join(shots, 'todo-page-1280x800.png') });

  await h.control('chat.streamTurn', { todoId, chunks: 80, chunk: 'streaming words of the answer. ', everyMs: 10 });
  await chat().getByText('[end]', { exact: false }).waitFor({ timeout: scaled(20_000) });
  await until(async () => (await distanceFromBottom()) <= 1, 'the chat followed the turn to its bottom');
  assert.equal(await page.getByRole('button', { name: 'Scroll to bottom' }).count(), 0);

  // The user scrolls up with the wheel: the list stays where the user left it.
  const box = await chat().boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -600);
  await page.getByRole('button', { name: 'Scroll to bottom' }).waitFor();
  const top = await chat().evaluate((el) => el.scrollTop);
  await h.control('chat.streamTurn', { todoId, chunks: 40, chunk: 'more words arriving. ', everyMs: 5 });
  await chat().getByText('more words arriving. [end]', { exact: false }).waitFor({ timeout: scaled(20_000) });
  // Growth is seen one frame after it is laid out, and a glide would move the list the frame
  // after that: a few frames on, a follower that ignored the user would have moved it.
  await frames(4);
  assert.ok(Math.abs((await chat().evaluate((el) => el.scrollTop)) - top) <= 2, 'no following while unpinned');
  assert.ok((await distanceFromBottom()) > 64);
  if (shots) await page.screenshot({ path: path.join(shots, 'todo-page-unpinned-1280x800.png') });

  await page.getByRole('button', { name: 'Scroll to bottom' }).click();
  await until(async () => (await distanceFromBottom()) <= 1, 'back at the bottom');
  await until(async () => (await page.getByRole('button', { name: 'Scroll to bottom' }).count()) === 0, 'the button went away');
});

test('the side panel shows the changed file; the narrow layout stacks it above the chat', { timeout: scaled(60_000) }, async () => {
  await page.getByRole('button', { name: 'Open side panel' }).click();
  const changes = page.getByRole('region', { name: 'Changes' });
  await changes.getByRole('heading', { name: 'Changes · 1 file' }).waitFor();
  await changes.getByRole('button', { name: /notes\/pricing\.md/ }).click();
  await changes.getByLabel('Diff').waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'todo-page-changes-1280x800.png') });
  await page.setViewportSize({ width: 800, height: 600 });
  await page.getByRole('button', { name: 'Back to chat' }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'todo-page-changes-800x600.png') });
  await page.getByRole('button', { name: 'Close side panel' }).click();
  await page.getByRole('button', { name: 'Open side panel' }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'todo-page-800x600.png') });
  await page.setViewportSize({ width: 1280, height: 800 });
});
