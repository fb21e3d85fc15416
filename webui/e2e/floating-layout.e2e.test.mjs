// The floating layout against the stand-in, as the seeded user: a new user gets it, and the
// settings' "Sidebar" switch chooses between it and the sidebar, kept over a reload; its bars
// open new-todo popups, park and restore the previews, and act on a selection of windows; on a
// phone the menu opens as a side sheet.
// Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const logo = (page) => page.getByRole('link', { name: 'Board: return to your tasks' });
const sidebar = (page) => page.getByRole('navigation', { name: 'Sidebar' });

async function sidebarSwitch(page, openSettings) {
  await openSettings();
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.getByRole('tab', { name: 'View' }).click();
  return { dialog, row: dialog.getByRole('switch', { name: 'Sidebar' }) };
}

const openMenuSettings = (page) => async () => {
  await page.getByRole('button', { name: 'More' }).click();
  await page.getByRole('dialog', { name: 'Menu' }).getByRole('button', { name: 'Settings' }).click();
};

async function flip(page, { dialog, row }, to) {
  await row.click();
  await until(async () => (await row.getAttribute('aria-checked')) === String(to), `the switch turned ${to ? 'on' : 'off'}`);
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
}

// The seeded board in the floating layout a new user gets.
async function floatingBoard() {
  const page = await signedInPage(h, SEED_EMAIL);
  await logo(page).waitFor();
  return page;
}

test('a new user gets the floating layout; the Sidebar setting switches to the sidebar, which a reload keeps, and back', { timeout: scaled(120_000) }, async () => {
  const page = await floatingBoard();
  assert.equal(await sidebar(page).count(), 0, 'no sidebar in the floating layout');
  await page.getByRole('button', { name: 'View options' }).waitFor();
  await page.getByRole('button', { name: 'Account menu' }).waitFor();
  await shoot(page, 'floating-board');

  // Scrolled to its end, the board's last card stands above the dock, at both sizes.
  for (const [width, height] of [[800, 600], [1280, 800]]) {
    await page.setViewportSize({ width, height });
    const gap = await until(async () => {
      const at = await page.evaluate(async () => {
        // The dock publishes its new height from a resize observer, which runs in the frame
        // after the window changed size: measured before it, the board still has the old room.
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const view = document.querySelector('.board-view');
        view.scrollTop = view.scrollHeight;
        const cards = [...view.querySelectorAll('section, li')].map((el) => el.getBoundingClientRect().bottom);
        return { last: Math.max(...cards), dock: document.querySelector('.prompt-dock').getBoundingClientRect().top, end: view.scrollTop + view.clientHeight >= view.scrollHeight - 1 };
      });
      return at.end ? at : null;
    }, 'the board scrolled to its end');
    assert.ok(gap.last <= gap.dock, `the last card ends above the dock at ${width}x${height}: ${JSON.stringify(gap)}`);
  }

  // A page shows the account controls alone; the logo leads back to the board.
  await page.getByRole('button', { name: 'More' }).click();
  const menu = page.getByRole('dialog', { name: 'Menu' });
  await menu.getByRole('link', { name: 'Downloads' }).click();
  await menu.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Account menu' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'View options' }).count(), 0, 'no window controls over a page');
  await logo(page).click();
  await page.getByRole('button', { name: 'View options' }).waitFor({ timeout: scaled(20_000) });

  // The sidebar, chosen through the settings' row from the menu beside the logo.
  const on = await sidebarSwitch(page, openMenuSettings(page));
  assert.equal(await on.row.getAttribute('aria-checked'), 'false', 'the floating layout first');
  await flip(page, on, true);
  await sidebar(page).waitFor();
  assert.equal(await logo(page).count(), 0);
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('ui-storage')).state.layoutMode), 'sidebar');
  await page.reload();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  await sidebar(page).waitFor();
  assert.equal(await logo(page).count(), 0, 'kept across the reload');

  // The sidebar's "New TODO" opens a popup and stays highlighted while one is open.
  const newTodo = sidebar(page).getByRole('button', { name: 'New TODO' });
  assert.equal(await newTodo.getAttribute('title'), 'New TODO — opens in a popup window');
  await newTodo.click();
  const popup = page.getByRole('dialog', { name: 'New todo' });
  await popup.getByRole('textbox', { name: 'Message' }).waitFor();
  await until(async () => (await newTodo.getAttribute('data-active')) === 'true', 'the highlighted New TODO');
  await popup.getByRole('button', { name: 'Close New todo' }).click();
  await until(async () => (await newTodo.getAttribute('data-active')) === null, 'New TODO without its highlight');

  // Back to the floating layout through the same row, from the sidebar.
  await flip(page, await sidebarSwitch(page, () => sidebar(page).getByRole('button', { name: 'Settings' }).click()), false);
  await logo(page).waitFor();
  assert.equal(await sidebar(page).count(), 0);
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('ui-storage')).state.layoutMode), 'floating');
  await page.close();
});

test('the view options open a new-todo popup whose todo becomes its preview; peek, restore and the window selection', { timeout: scaled(150_000) }, async () => {
  const page = await floatingBoard();
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: h.origin });
  const viewOptions = page.getByRole('button', { name: 'View options' });
  await viewOptions.click();
  await page.getByRole('menuitem', { name: 'New todo popup' }).click();
  const popup = page.getByRole('dialog', { name: 'New todo' });
  await popup.getByRole('textbox', { name: 'Message' }).fill('Draft the launch announcement');
  await popup.getByRole('button', { name: 'Send' }).click();
  const preview = page.getByRole('dialog', { name: 'Draft the launch announcement' });
  await preview.waitFor({ timeout: scaled(20_000) });
  await popup.waitFor({ state: 'detached' });
  const created = await until(async () => (await h.control('model.dump')).todos.find((t) => t.content === 'Draft the launch announcement'), 'the created todo');

  // A second, empty popup beside it.
  await viewOptions.click();
  await page.getByRole('menuitem', { name: 'New todo popup' }).click();
  await popup.waitFor();
  await shoot(page, 'floating-windows');

  // The windows take the corners: the dock and the assistant's launcher stay clear of them.
  const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  const boxes = async () => ({
    windows: await page.locator('.floating-window').evaluateAll((els) => els.map((el) => el.getBoundingClientRect().toJSON())),
    dock: await page.locator('.prompt-dock').boundingBox(),
    launcher: await page.getByRole('button', { name: 'Talk to Corvane' }).boundingBox(),
  });
  const clear = await until(async () => {
    const b = await boxes();
    return b.windows.length === 2 && b.windows.every((w) => !overlaps(w, b.dock) && !overlaps(w, b.launcher)) ? b : null;
  }, 'the dock and the launcher clear of the windows').catch(async (e) => assert.fail(`${e.message}: ${JSON.stringify(await boxes())}`));
  assert.ok(clear.dock.width >= 360, `the dock keeps its least width: ${clear.dock.width}`);

  // Peek parks the preview in a tab and hides the popup; restore brings both back.
  await page.getByRole('button', { name: 'Peek' }).click();
  await preview.waitFor({ state: 'detached' });
  await popup.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Show Draft the launch announcement' }).waitFor();
  await shoot(page, 'floating-peek');
  await page.getByRole('button', { name: 'Restore previews' }).click();
  await preview.waitFor();
  await popup.waitFor();

  // The selection: copy the todo's link, mark it done, close the popup; Esc leaves the mode.
  await viewOptions.click();
  await page.getByRole('menuitem', { name: 'Select windows…' }).click();
  const bar = page.getByRole('toolbar', { name: 'Window selection' });
  assert.equal(await bar.getByRole('button', { name: 'Copy links' }).isDisabled(), true, 'nothing chosen yet');
  await bar.getByRole('button', { name: 'Select all' }).click();
  await bar.getByRole('button', { name: 'Clear' }).waitFor();
  await bar.getByRole('button', { name: 'Clear' }).click();
  await preview.getByRole('checkbox', { name: 'Select Draft the launch announcement' }).check();
  await bar.getByRole('button', { name: 'Copy links' }).click();
  await page.getByText('1 private link copied.', { exact: true }).waitFor();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `Draft the launch announcement\n${h.api}/t/${created.id}`);
  await bar.getByRole('button', { name: 'Mark done' }).click();
  await page.getByText('1 TODO marked done.', { exact: true }).waitFor();
  await until(async () => (await h.control('model.dump')).todos.find((t) => t.id === created.id)?.status === 'DONE', 'the todo marked done');
  await popup.getByRole('checkbox', { name: 'Select New todo' }).check();
  await shoot(page, 'floating-selection');
  await bar.getByRole('button', { name: 'Close' }).click();
  await page.getByText('1 preview closed.', { exact: true }).waitFor();
  await popup.waitFor({ state: 'detached' });
  assert.equal(await preview.count(), 1, 'the unchosen window stays');
  await page.keyboard.press('Escape');
  await bar.waitFor({ state: 'detached' });
  await viewOptions.waitFor();
  await page.close();
});

test('a todo made from the board\'s prompt dock opens in a preview window over the board, in an empty new-todo popup\'s place when there is one', { timeout: scaled(150_000) }, async () => {
  const page = await floatingBoard();
  const dock = page.locator('.prompt-dock').getByRole('textbox', { name: 'Message' });
  const windows = page.locator('.floating-window');
  const popup = page.getByRole('dialog', { name: 'New todo' });
  const created = (content) => until(async () => (await h.control('model.dump')).todos.find((t) => t.content === content), `the todo "${content}"`);
  const fromDock = async (content) => {
    await dock.fill(content);
    await dock.press('Enter');
    const todo = await created(content);
    await page.getByRole('dialog', { name: content }).waitFor({ timeout: scaled(20_000) });
    await until(async () => (await dock.inputValue()) === '', 'the dock emptied');
    return todo;
  };

  // No popup open: a preview window of its own; the board stays the page.
  const first = await fromDock('Collect the beta feedback');
  assert.ok(!page.url().includes(first.id), `the board stays: ${page.url()}`);
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor();
  assert.equal(await windows.count(), 1);
  await shoot(page, 'dock-created-preview');

  // An empty popup is filled: it becomes the new todo's preview.
  await page.getByRole('button', { name: 'View options' }).click();
  await page.getByRole('menuitem', { name: 'New todo popup' }).click();
  await popup.waitFor();
  await fromDock('Plan the webinar');
  await popup.waitFor({ state: 'detached' });
  assert.equal(await windows.count(), 2, 'the popup turned into the preview');

  // A popup with something typed in it keeps it, also before its draft is stored: the todo gets a
  // window beside it.
  await page.getByRole('button', { name: 'View options' }).click();
  await page.getByRole('menuitem', { name: 'New todo popup' }).click();
  await popup.getByRole('textbox', { name: 'Message' }).fill('Half a thought');
  await fromDock('Book the venue');
  assert.equal(await popup.getByRole('textbox', { name: 'Message' }).inputValue(), 'Half a thought');
  assert.equal(await windows.count(), 4);
  await page.close();
});

test('at 1280 x 800 and 800 x 600 a todo window shows its chat, keeps its buttons inside, and leaves the board\'s rows in reach', { timeout: scaled(150_000) }, async () => {
  const page = await floatingBoard();
  const dock = page.locator('.prompt-dock').getByRole('textbox', { name: 'Message' });
  await dock.fill('Collect the launch quotes');
  await dock.press('Enter');
  const first = page.getByRole('dialog', { name: 'Collect the launch quotes' });
  await first.waitFor({ timeout: scaled(20_000) });
  const overlaps = (a, b) => a.x < b.x + b.width - 1 && b.x < a.x + a.width - 1 && a.y < b.y + b.height - 1 && b.y < a.y + a.height - 1;
  for (const [width, height] of [[800, 600], [1280, 800]]) {
    await page.setViewportSize({ width, height });
    const fits = await until(async () => {
      const box = await first.boundingBox();
      const chat = await first.getByRole('log', { name: 'Chat' }).boundingBox();
      const buttons = await first.getByRole('button').evaluateAll((els) => els.filter((el) => el.offsetParent !== null).map((el) => el.getBoundingClientRect().toJSON()));
      const cards = await page.locator('.board-view .board-card').evaluateAll((els) => els.map((el) => el.getBoundingClientRect().toJSON()));
      const got = { box, chat, buttons, cards };
      const inside = buttons.every((b) => b.x >= box.x - 1 && b.x + b.width <= box.x + box.width + 1 && b.y >= box.y - 1 && b.y + b.height <= box.y + box.height + 1);
      return chat && chat.height >= 100 && inside && cards.length > 0 && cards.every((c) => !overlaps(c, box)) ? got : null;
    }, `the window and the board at ${width} x ${height}`).catch(async (e) => {
      await page.screenshot({ path: `/tmp/window-${width}x${height}-failed.png` }).catch(() => undefined);
      throw e;
    });
    assert.ok(fits.chat.height >= 100, JSON.stringify(fits.chat));
    await shoot(page, 'floating-window-beside-board');
  }
  // A row of the board opens a second window beside the first (Shift+click): nothing covers it.
  await page.setViewportSize({ width: 800, height: 600 });
  const row = page.locator('.board-view [data-todo-id]').first();
  const title = (await row.innerText()).split('\n')[0].trim();
  await row.click({ modifiers: ['Shift'], timeout: scaled(10_000) });
  await until(async () => (await page.locator('.floating-window').count()) === 2, `a second window for "${title}"`);
  await shoot(page, 'floating-windows-two');
  await page.close();
});

test('on a phone the menu button opens the side sheet, which closes when the page changes', { timeout: scaled(120_000) }, async () => {
  const page = await floatingBoard();
  await page.setViewportSize({ width: 420, height: 800 });
  await page.getByRole('button', { name: 'Open menu' }).click();
  const sheet = page.getByRole('dialog', { name: 'Menu' });
  await sheet.getByRole('link', { name: 'Board: return to your tasks' }).waitFor();
  await sheet.getByRole('button', { name: 'Agents' }).waitFor();
  await sheet.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor();
  const width = await sheet.evaluate((el) => Math.round(el.getBoundingClientRect().width));
  assert.equal(width, 288);
  // At a phone's size only: on a wider window the sheet gives way to the wide bars.
  if (process.env.QUELLMOTH_SCREENSHOTS) await page.screenshot({ path: path.join(process.env.QUELLMOTH_SCREENSHOTS, 'floating-phone-menu-420x800.png') });
  await sheet.getByRole('link', { name: 'TODO Registry' }).click();
  await sheet.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Open menu' }).waitFor();
  await page.close();
});

test('the bell counts unread notifications; opening one marks it read and goes to its todo', { timeout: scaled(120_000) }, async () => {
  const { projects } = await h.control('model.seed');
  const { todos } = await h.control('model.dump');
  const survey = todos.find((t) => t.content.startsWith('Survey three competitors'));
  await h.control('feed.push', { projectId: projects.launch, kind: 'todo_needs_you', todoId: survey.id, title: 'Survey needs you', message: 'Pick the three competitors.' });
  await h.control('feed.push', { projectId: projects.launch, kind: 'todo_done', title: 'Weekly report sent' });
  const page = await signedInPage(h, SEED_EMAIL);
  const bell = page.getByRole('banner').getByRole('button', { name: '2 unread notifications' });
  await bell.click();
  const list = page.getByRole('dialog', { name: 'Notifications' });
  await list.getByRole('button', { name: /Weekly report sent/ }).waitFor();
  await shoot(page, 'notification-bell');
  await list.getByRole('button', { name: /Survey needs you/ }).click();
  await until(() => new URL(page.url()).pathname.endsWith(`/${survey.id}`), 'the todo’s address').catch((e) => assert.fail(`${e.message}: ${page.url()}`));
  await page.getByRole('banner').getByRole('button', { name: '1 unread notifications' }).waitFor({ timeout: scaled(20_000) });
  await page.close();
});
