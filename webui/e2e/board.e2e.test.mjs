// The board of todos against the stand-in, as a user works it: a todo added to a group shows
// before the service answers, a todo dragged onto another group is saved once, and the
// emergency stop fires only after an unbroken hold. Screenshots go to QUELLMOTH_SCREENSHOTS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness, until } from './harness.mjs';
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
const calls = async (p) => (await h.control('web.calls')).calls.filter((c) => c.path === p);
const todoNamed = async (content) => (await h.control('model.dump')).todos.find((t) => t.content === content);

// A box read twice a frame apart with the same result: the cards are not being laid out anew.
async function steadyBox(locator) {
  return until(async () => {
    const a = await locator.boundingBox();
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const b = await locator.boundingBox();
    return a && b && a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height && b;
  }, 'a steady layout');
}

// The steady box of a row or header, brought to the middle of the board unless told otherwise
// (where the composer docked at the bottom cannot cover it), once the pointer there reaches it.
async function reachableBox(locator, { scroll = true } = {}) {
  let over = '';
  return until(async () => {
    // Again on every try: the board may be laid out anew (and scrolled back) meanwhile.
    if (scroll) await locator.evaluate((el) => el.scrollIntoView({ block: 'center' }));
    const box = await steadyBox(locator);
    over = await locator.evaluate((el, [x, y]) => {
      const at = document.elementFromPoint(x, y);
      return el.contains(at) ? '' : `${at?.tagName}.${at?.className} at (${x}, ${y}), the board scrolled ${document.querySelector('.board-view')?.scrollTop}`;
    }, [box.x + box.width / 2, box.y + box.height / 2]);
    return !over && box;
  }, 'nothing over the middle of the box').catch((e) => {
    throw new Error(`${e.message}: ${over}`);
  });
}

// Presses at (x, y), goes past the sensor's activation distance, then over the middle of `to`
// in steps, as a hand moves; the button stays down.
async function pressAndMove(x, y, to) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 20, y, { steps: 4 });
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 12 });
}

test('the board shows the groups as cards, the scheduled wake-ups and the devices', { timeout: scaled(60_000) }, async () => {
  for (const name of ['Unsorted', 'Research', 'Website', 'Release', 'Scheduled']) await card(name).waitFor();
  assert.equal(await card('Old ideas').count(), 0, 'archived groups stay hidden');
  await card('Scheduled').getByText('One-time event — tomorrow at 09:00').waitFor();
  await card('Scheduled').getByText('Also fires on a webhook/event').waitFor();
  await board().getByRole('region', { name: 'Device nova-laptop' }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'board-cards-1280x800.png') });
  await page.setViewportSize({ width: 800, height: 600 });
  await card('Research').waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'board-cards-800x600.png') });
  await page.setViewportSize({ width: 1280, height: 800 });
});

test('a todo added to a group shows at once, before the service answers', { timeout: scaled(60_000) }, async () => {
  // The answer is held back long enough that only an optimistic row can be on screen meanwhile.
  await h.control('model.delay', { path: 'project.createTodo', ms: 30_000 });
  const research = card('Research');
  await research.getByRole('button', { name: '+ Add a todo' }).click();
  await research.getByRole('textbox', { name: 'New todo in Research' }).fill('Interview three early users');
  await research.getByRole('button', { name: 'Add', exact: true }).click();
  await research.getByRole('listitem').filter({ hasText: 'Interview three early users' }).waitFor();
  // The request is on its way (its answer held back): wait until the service has it.
  const [sent] = await until(() => calls('project.createTodo').then((c) => c.length && c));
  assert.equal(sent.input.content, 'Interview three early users');
  assert.equal(sent.input.groupTag, 'Research');
  assert.equal(sent.input.scheduledTimestamp, 8.64e15, 'created paused');
  assert.equal(await todoNamed('Interview three early users'), undefined, 'the service has not answered yet');
  assert.equal(await research.getByRole('listitem').filter({ hasText: 'Interview three early users' }).getAttribute('data-status'), 'PAUSED');
  await h.control('model.clearFaults');
});

test('a todo dragged onto another group moves there and is saved once', { timeout: scaled(60_000) }, async () => {
  await h.control('web.reset');
  const title = 'Compress the hero images';
  const row = card('Website').getByRole('listitem').filter({ hasText: title });
  const target = card('Release').locator('.group-card-header');
  const to = await reachableBox(target);
  await row.hover();
  const from = await reachableBox(row, { scroll: false });
  await pressAndMove(from.x + 20, from.y + from.height / 2, to);
  await board().locator('section[aria-label="Release"][data-over]').waitFor();
  await page.mouse.up();
  await card('Release').getByRole('listitem').filter({ hasText: title }).waitFor();
  assert.equal(await card('Website').getByRole('listitem').filter({ hasText: title }).count(), 0);
  await until(async () => (await todoNamed(title)).groupTag === 'Release');
  const updates = await calls('todo.update');
  assert.equal(updates.length, 1, 'one save');
  assert.equal(updates[0].input.groupTag, 'Release');
});

test('a todo dropped onto another todo makes a new group of the two', { timeout: scaled(60_000) }, async () => {
  const a = card('Website').getByRole('listitem').filter({ hasText: 'Fix the broken link in the footer' });
  const b = card('Release').getByRole('listitem').filter({ hasText: 'Record a two-minute product demo' });
  const to = await reachableBox(b);
  await a.hover();
  const from = await reachableBox(a, { scroll: false });
  await pressAndMove(from.x + 20, from.y + from.height / 2, to);
  // The drop lands on the row only once the board knows the pointer is over its group.
  await board().locator('section[aria-label="Release"][data-over]').waitFor();
  await page.mouse.up();
  const made = card('Untitled group');
  await made.getByRole('listitem').filter({ hasText: 'Fix the broken link in the footer' }).waitFor();
  await made.getByRole('listitem').filter({ hasText: 'Record a two-minute product demo' }).waitFor();
  const both = ['Fix the broken link in the footer', 'Record a two-minute product demo'];
  const tags = await until(async () => {
    const t = await Promise.all(both.map(async (c) => (await todoNamed(c)).groupTag));
    return t[0] && t[0] === t[1] && t;
  });
  assert.match(tags[0], /^c-[0-9a-f]{4}$/);
  assert.equal(tags[1], tags[0]);
});

test('reordering groups while a save is held sends one more save, with the final order', { timeout: scaled(60_000) }, async () => {
  await h.control('board.holdReorder');
  await board().getByRole('button', { name: 'Wall options' }).click();
  await page.getByRole('menuitem', { name: 'Reorder cards' }).click();
  const order = async () => (await board().locator('section.group-card').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label'))));
  const dragOnto = async (name, onto) => {
    const was = (await order()).join();
    const to = await reachableBox(card(onto).locator('.group-card-header'));
    const from = await reachableBox(board().getByRole('button', { name: `Drag to reorder ${name}` }), { scroll: false });
    await pressAndMove(from.x + from.width / 2, from.y + from.height / 2, to);
    await board().locator(`section[aria-label="${onto}"][data-over]`).waitFor();
    await page.mouse.up();
    // The cards move to their new places before the next drag measures them.
    await until(async () => (await order()).join() !== was, `${name} moved onto ${onto}`);
  };
  await dragOnto('Release', 'Research');
  await dragOnto('Website', 'Release');
  await dragOnto('Research', 'Website');
  // The first save is held; the board already shows the latest order. The cards' order on the
  // page is the columns' one, so it is checked from the moves made: Release, Research, Website
  // after the first, then Website, Release, Research, then Research, Website, Release.
  const latest = ['Research', 'Website', 'Release'];
  await until(async () => (await h.control('board.reorders')).reorders.length > 0);
  assert.equal((await h.control('board.reorders')).reorders.length, 1);
  await h.control('board.releaseReorder');
  // The next save leaves once the held one is answered.
  const { reorders } = await until(async () => {
    const r = await h.control('board.reorders');
    return r.reorders.length >= 2 && r;
  }, 'the second save');
  await h.control('board.releaseReorder');
  assert.equal(reorders.length, 2, 'the held save, then one with the latest order');
  const named = (slugs) => slugs.filter((s) => latest.includes(s));
  assert.deepEqual(named(reorders[0].slugs), ['Release', 'Research', 'Website'], 'the held save has the first move');
  assert.deepEqual(named(reorders[1].slugs), latest);
  await board().getByRole('button', { name: 'Done' }).click();
});

test('the emergency stop fires only after an unbroken hold, and the board says so until resumed', { timeout: scaled(60_000) }, async () => {
  // The stop is offered once 20 todos are loaded.
  await h.control('board.addTodos', { ungrouped: 10, status: 'RUNNING', prefix: 'Load test' });
  await page.reload();
  await card('Research').waitFor({ timeout: scaled(30_000) });
  await board().getByRole('button', { name: 'Wall options' }).click();
  await page.getByRole('menuitem', { name: 'The big red button' }).click();
  const dialog = page.getByRole('dialog', { name: 'The big red button' });
  await dialog.getByText('Stops all your running todos and blocks your new ones until you resume. Teammates keep working.').waitFor();
  await dialog.getByText('Yours trips by itself at 30 of your todos running.').waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Hold to stop' }).count(), 0, 'covered');
  await dialog.getByRole('button', { name: 'Lift the cover' }).click();
  const hold = dialog.getByRole('button', { name: 'Hold to stop' });
  const box = await hold.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  // A press let go at once does nothing.
  await page.mouse.down();
  await page.mouse.up();
  await hold.waitFor();
  assert.equal((await calls('project.pressKillSwitch')).length, 0);
  // Held: "Keep holding…", then the stop.
  await page.mouse.down();
  await dialog.getByRole('button', { name: 'Keep holding…' }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'board-hold-1280x800.png') });
  const banner = page.getByRole('status', { name: 'Emergency stop' });
  await banner.waitFor({ timeout: scaled(15_000) });
  await page.mouse.up();
  assert.match(await banner.innerText(), /Stopped\s+your work · nothing new starts until resumed/);
  const pressed = await calls('project.pressKillSwitch');
  assert.deepEqual(pressed.map((c) => c.input.scope), ['user']);
  const { todos } = await h.control('model.dump');
  assert.equal(todos.filter((t) => t.content.startsWith('Load test') && t.status === 'RUNNING').length, 0, 'the running todos stopped');
  if (shots) await page.screenshot({ path: path.join(shots, 'board-stopped-1280x800.png') });
  await banner.getByRole('button', { name: 'Resume' }).click();
  await banner.waitFor({ state: 'detached' });
});
