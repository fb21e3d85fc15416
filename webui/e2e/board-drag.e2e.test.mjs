// Dragging on the board against the stand-in as a hand does it: the first move may leave the
// pressed row at once, and a tall board scrolls while the pointer waits near its edge.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { signedInPage } from './board.mjs';

const EMAIL = 'newcomer@quellmoth.test';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const board = (page) => page.getByRole('region', { name: 'Board cards' });
const card = (page, name) => board(page).getByRole('region', { name, exact: true });
const todoNamed = async (content) => (await h.control('model.dump')).todos.find((t) => t.content === content);

test('a drag starts though the first move leaves the pressed row, and drops where the pointer goes', { timeout: scaled(90_000) }, async () => {
  const page = await signedInPage(h, EMAIL);
  const title = 'Add a pricing table to the website';
  const row = card(page, 'Website').getByRole('listitem').filter({ hasText: title });
  await row.hover();
  const from = await row.boundingBox();
  const to = await card(page, 'Release').locator('.group-card-header').boundingBox();
  await page.mouse.move(from.x + 20, from.y + from.height / 2);
  await page.mouse.down();
  // One jump of 30 px: the pointer is over the next row before the drag has begun.
  await page.mouse.move(from.x + 20, from.y + from.height / 2 + 30);
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 12 });
  await board(page).locator('section[aria-label="Release"][data-over]').waitFor({ timeout: scaled(10_000) });
  await page.mouse.up();
  await card(page, 'Release').getByRole('listitem').filter({ hasText: title }).waitFor();
  await until(async () => (await todoNamed(title)).groupTag === 'Release', 'the todo saved in Release');
  await page.context().close();
});

test('a tall board scrolls while a dragged row is held near its bottom edge', { timeout: scaled(90_000) }, async () => {
  const { projects } = await h.control('model.seed');
  await h.control('board.addTodos', { projectId: projects.launch, groups: 14, count: 70, status: 'TODO', prefix: 'Tall board todo' });
  const page = await signedInPage(h, EMAIL);
  const view = page.locator('.board-view');
  await card(page, 'Group 5').waitFor({ timeout: scaled(20_000) });
  const scrolled = () => view.evaluate((el) => el.scrollTop);
  assert.equal(await scrolled(), 0);
  const row = card(page, 'Research').getByRole('listitem').first();
  await row.hover();
  const from = await row.boundingBox();
  const edge = await view.boundingBox();
  await page.mouse.move(from.x + 20, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + 40, from.y + from.height / 2, { steps: 4 });
  await page.locator('.drag-ghost').waitFor();
  await page.mouse.move(from.x + 40, edge.y + edge.height - 8, { steps: 8 });
  // The pointer rests near the edge; the board keeps scrolling under it.
  await until(async () => (await scrolled()) > 200, 'the board scrolled down');
  await shoot(page, 'board-drag-scroll');
  await page.keyboard.press('Escape');
  await page.mouse.up();
  await page.locator('.drag-ghost').waitFor({ state: 'detached' });
  await page.context().close();
});
