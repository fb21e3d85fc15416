// The board's time map against the stand-in with 2,000 todos of a week: a time axis with dates,
// bars with their todos' titles, a legend, zooming and panning in the overview, and only the rows
// in view drawn; the wall's options beside the map's own controls and at the list's edge.
// Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { signedInPage } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
  const { projects } = await h.control('model.seed');
  // A week of work, one todo made every 5 minutes, each active for 40 minutes.
  const statuses = ['DONE', 'RUNNING', 'WAITING_FOR_USER', 'ERROR'];
  for (const [i, status] of statuses.entries()) {
    await h.control('board.addTodos', { projectId: projects.launch, ungrouped: 500, status, prefix: `Week task ${status.toLowerCase()}`, everyMs: 5 * 60_000 * statuses.length, activeMs: 40 * 60_000, startIndex: i / statuses.length });
  }
});
after(async () => h?.close());

test('2,000 todos on the time map: dated axis, readable bars, a legend, zoom and pan, and only the rows in view drawn', { timeout: scaled(240_000) }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  await page.getByRole('group', { name: 'Board view' }).getByRole('button', { name: 'Time' }).click();
  const rows = page.getByRole('list', { name: 'Todos over time, newest first' });
  await rows.waitFor({ timeout: scaled(20_000) });
  // Every page of the list, as a user loads the older ones: a press while a page is still on
  // its way loads nothing more, so the user presses again until none is left.
  const range = page.locator('.time-range');
  await until(async () => {
    await page.getByRole('button', { name: 'Loading…' }).waitFor({ state: 'detached', timeout: scaled(30_000) });
    const more = page.getByRole('button', { name: 'Load older todos' });
    if ((await more.count()) === 0) return true;
    await more.click();
    return null;
  }, 'every page loaded');
  await until(async () => /· 20\d\d todos$/.test(await range.innerText()) || null, 'all 2,000 todos on the map');

  // Only what is in view is drawn, not 2,000 rows.
  const drawn = await rows.getByRole('listitem').count();
  assert.ok(drawn > 5 && drawn < 120, `rows drawn: ${drawn}`);
  // The axis carries dates, the legend the kinds of todo, and every bar is wide enough to see.
  const ticks = await page.locator('.time-tick').allInnerTexts();
  assert.ok(ticks.length >= 4, `ticks: ${ticks}`);
  assert.ok(ticks.some((t) => /^[A-Z][a-z]{2} \d{1,2}/.test(t)), `a date on the axis: ${ticks}`);
  const legend = page.getByRole('list', { name: 'Legend' });
  for (const kind of ['Running or to do', 'Needs you', 'Done', 'Error']) await legend.getByText(kind).waitFor();
  const bars = await page.locator('.time-bar').evaluateAll((els) => els.map((e) => e.getBoundingClientRect().width));
  assert.ok(Math.min(...bars) >= 6, `narrowest bar: ${Math.min(...bars)} px`);
  // Titles are read whole, not cut to a letter.
  const newest = rows.getByRole('button').first();
  assert.match(await newest.getAttribute('aria-label'), /^Week task \w+ 1, /);
  const titleWidth = await newest.locator('.time-row-text').evaluate((e) => e.getBoundingClientRect().width);
  assert.ok(titleWidth > 100, `title column: ${titleWidth} px`);
  await shoot(page, 'board-time-2000');

  // Nothing of the map stays under the prompt dock: at both sizes it fits above the dock as the
  // board opens (in the short window the dock's composer takes one line).
  const board = page.getByRole('region', { name: 'Board cards' });
  const aboveDock = () =>
    page.evaluate(() => {
      const chart = document.querySelector('.time-chart').getBoundingClientRect();
      const dock = document.querySelector('.prompt-dock').getBoundingClientRect();
      return { gap: dock.top - chart.bottom, rows: Math.floor((chart.height - 28) / 28) };
    });
  await board.evaluate((e) => (e.scrollTop = 0));
  await until(async () => (await aboveDock()).gap >= 0 || null, 'the map above the dock at 1280x800');
  assert.ok((await aboveDock()).rows >= 6, `rows above the dock: ${(await aboveDock()).rows}`);
  await page.setViewportSize({ width: 800, height: 600 });
  await board.evaluate((e) => (e.scrollTop = 0));
  await until(async () => (await aboveDock()).gap >= 0 || null, 'the map above the dock at 800x600');
  assert.ok((await aboveDock()).rows >= 3, `rows above the dock: ${(await aboveDock()).rows}`);

  // A turn of the wheel over the overview zooms in around the pointer, and only zooms: on a
  // screen short enough that the board scrolls under the map, with the board scrolled as far
  // down as it goes, the board stays where it is (a board that scrolled under the pointer moved
  // the strip away and the turn zoomed nothing).
  await page.setViewportSize({ width: 800, height: 480 });
  const boardTop = () => board.evaluate((e) => e.scrollTop);
  const overview = page.getByRole('group', { name: 'Time overview' });
  const slider = page.getByRole('slider', { name: 'Shown time window' });
  const before = await range.innerText();
  // As far down as the strip stays in view.
  await board.evaluate((e) => {
    e.scrollTop = e.scrollHeight;
    const above = e.getBoundingClientRect().top - e.querySelector('.time-overview').getBoundingClientRect().top;
    if (above > 0) e.scrollTop -= above + 4;
  });
  const oBox = await overview.boundingBox();
  await overview.hover({ position: { x: oBox.width * 0.9, y: oBox.height / 2 } });
  const scrolled = await boardTop();
  assert.ok(scrolled > 0, 'the board can scroll up under the wheel');
  await page.mouse.wheel(0, -120);
  await until(async () => (await range.innerText()) !== before || null, 'the wheel zoomed in');
  assert.equal(await boardTop(), scrolled, 'the board did not scroll');
  // Around the pointer near the newest end, so the window left the oldest end well behind.
  assert.ok(Number(await slider.getAttribute('aria-valuenow')) > 25, `window from ${await slider.getAttribute('aria-valuenow')} %`);
  await page.setViewportSize({ width: 1280, height: 800 });

  // The strip's window is a slider: its "+" key zooms in as the wheel does, down to hours.
  const wheeled = await range.innerText();
  await slider.focus();
  const hours = async () => (await page.locator('.time-tick').allInnerTexts()).some((t) => /\d\d:\d\d$/.test(t));
  await until(async () => {
    if ((await range.innerText()) !== wheeled && (await hours())) return true;
    await slider.press('+');
    return null;
  }, 'the window zoomed in to hours');
  const zoomedCount = Number((await range.innerText()).match(/· (\d+) todos?$/)?.[1]);
  assert.ok(zoomedCount < 2000, `todos in the zoomed window: ${zoomedCount}`);
  await shoot(page, 'board-time-zoomed');

  // Dragging the window pans it to older work; the keyboard pans it too.
  const win = page.getByRole('slider', { name: 'Shown time window' });
  const wbox = await win.boundingBox();
  const box = await page.locator('.time-overview').boundingBox();
  const zoomedText = await range.innerText();
  await page.mouse.move(wbox.x + wbox.width / 2, wbox.y + wbox.height / 2);
  await page.mouse.down();
  await page.mouse.move(wbox.x + wbox.width / 2 - box.width * 0.3, wbox.y + wbox.height / 2, { steps: 5 });
  await page.mouse.up();
  await until(async () => (await range.innerText()) !== zoomedText || null, 'the window panned');
  const panned = await range.innerText();
  await win.focus();
  await page.keyboard.press('ArrowRight');
  await until(async () => (await range.innerText()) !== panned || null, 'the window moved by the keyboard');
  await page.getByRole('button', { name: 'Show all' }).click();
  await until(async () => /· 20\d\d todos$/.test(await range.innerText()) || null, 'the whole range again');

  // Scrolling the rows reaches the oldest todo; a row opens its todo.
  await page.locator('.time-chart').evaluate((e) => (e.scrollTop = e.scrollHeight));
  const oldest = rows.getByRole('button', { name: /^Week task \w+ 500, / }).first();
  await oldest.waitFor();
  await oldest.click();
  await page.waitForURL(/\/t\/[0-9a-f-]{36}$/);
  await page.context().close();
});

test("the wall's options sit in the time map's head row and at the list's right edge, at both sizes", { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  const views = page.getByRole('group', { name: 'Board view' });
  const wall = page.getByRole('button', { name: 'Wall options' });
  const near = (a, b) => Math.abs(a - b) <= 2;
  for (const [width, height] of [[1280, 800], [800, 600]]) {
    await page.setViewportSize({ width, height });
    await views.getByRole('button', { name: 'Time' }).click();
    const zoom = page.getByRole('group', { name: 'Zoom' });
    const overview = page.getByRole('group', { name: 'Time overview' });
    await until(async () => {
      const [w, z, o] = [await wall.boundingBox(), await zoom.boundingBox(), await overview.boundingBox()];
      // On the zoom buttons' row, above the overview, its right edge at the map's.
      return w && z && o && w.y >= z.y - 2 && w.y + w.height <= z.y + z.height + 2 && w.y + w.height <= o.y && near(w.x + w.width, o.x + o.width) && w.x >= z.x + z.width;
    }, `the wall's options on the time map's head row at ${width}x${height}`);
    if (width === 1280) await shoot(page, 'board-time-wall');

    await views.getByRole('button', { name: 'List' }).click();
    const list = page.getByRole('list', { name: 'Todos, newest first' });
    await until(async () => {
      const [w, l] = [await wall.boundingBox(), await list.boundingBox()];
      return w && l && near(w.x + w.width, l.x + l.width) && w.y + w.height <= l.y;
    }, `the wall's options at the list's right edge at ${width}x${height}`);
    if (width === 1280) await shoot(page, 'board-list-wall');
  }
  await page.context().close();
});
