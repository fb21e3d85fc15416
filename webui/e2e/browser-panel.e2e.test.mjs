// The todo browser's panel in Chromium, on the desktop application's "/browser" page with a
// fake native side whose panes load instantly: the toolbar, the address rules, the tabs and
// their panes, saved tabs, and icons asked only for public hosts. Screenshots go to
// QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness } from './harness.mjs';

const shots = process.env.QUELLMOTH_SCREENSHOTS;
// A 1x1 PNG for the icon service, which the tests never reach.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const calls = (page, cmd) => page.evaluate((c) => window.__fakeNative.calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const panes = (page) => page.evaluate(() => [...window.__fakePanes.entries()].map(([id, p]) => ({ id, ...p })));

test('the toolbar navigates the active tab, tabs get panes when first shown, and they come back after a reload', { timeout: scaled(120_000) }, async () => {
  const page = await h.desktopPage([], { path: '/browser' });
  const icons = [];
  await page.context().route('https://www.google.com/s2/favicons**', (route) => {
    icons.push(new URL(route.request().url()).searchParams.get('domain'));
    return route.fulfill({ status: 200, contentType: 'image/png', body: PNG });
  });
  await page.setViewportSize({ width: 1280, height: 800 });
  const toolbar = page.getByRole('toolbar', { name: 'Browser toolbar' });
  const address = toolbar.getByRole('textbox', { name: 'Address' });
  const tabs = page.getByRole('list', { name: 'Browser tabs' });
  const tab = (name) => tabs.getByRole('button', { name, exact: true });

  await tab('New Tab').waitFor();
  // The new-tab button answers over its whole width: the strip does not scroll vertically, so
  // no scrollbar lies over the button.
  const strip = await tabs.evaluate((ul) => [ul.scrollHeight, ul.clientHeight]);
  assert.ok(strip[0] <= strip[1], `the tab strip overflows vertically: ${strip}`);
  const hits = await tabs.getByRole('button', { name: 'New browser tab' }).evaluate((button) => {
    const r = button.getBoundingClientRect();
    const xs = Array.from({ length: Math.floor(r.width) - 1 }, (_, i) => r.left + 1 + i);
    return xs.filter((x) => !button.contains(document.elementFromPoint(x, r.top + r.height / 2))).map(Math.round);
  });
  assert.deepEqual(hits, [], 'points of the new-tab button that hit something else');
  assert.equal(await address.inputValue(), 'about:blank');
  assert.equal(await address.getAttribute('placeholder'), 'Enter URL…');
  await toolbar.getByRole('status').waitFor({ state: 'detached' });
  for (const name of ['Back', 'Forward', 'Reload']) assert.ok(await toolbar.getByRole('button', { name }).isVisible());
  assert.equal(await toolbar.getByRole('link', { name: 'Open in external browser' }).count(), 0);
  assert.equal(await toolbar.getByRole('button', { name: 'Public URL' }).count(), 0);

  // A host without a scheme is a web site; blank input does nothing.
  await address.fill('   ');
  await address.press('Enter');
  assert.equal((await calls(page, 'browser_navigate')).length, 0);
  await address.fill('example.org');
  await address.press('Enter');
  await tab('Page of example.org').waitFor();
  assert.equal(await address.inputValue(), 'https://example.org');
  const [first] = await panes(page);
  assert.deepEqual((await calls(page, 'browser_navigate')).map((a) => [a.id, a.url]), [[first.id, 'https://example.org']]);
  const external = toolbar.getByRole('link', { name: 'Open in external browser' });
  await external.click();
  assert.deepEqual(await page.evaluate(() => window.__fakeNative.opened), ['https://example.org']);
  await tabs.locator('img.browser-favicon').waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'browser-panel-1280x800.png') });

  // A local address is opened over http and offers a public tunnel; with no machine online the
  // button says why it cannot.
  await address.fill('localhost:3000/app');
  await address.press('Enter');
  await tab('Page of localhost:3000').waitFor();
  assert.equal(await address.inputValue(), 'http://localhost:3000/app');
  const publicUrl = toolbar.getByRole('button', { name: 'Public URL' });
  assert.equal(await publicUrl.isDisabled(), true);
  assert.equal(await publicUrl.getAttribute('title'), 'This browser can’t reach localhost — connect a machine to create a public tunnel URL');
  assert.deepEqual(icons, ['example.org']);
  assert.equal(await tabs.locator('img').count(), 0);
  if (shots) await page.screenshot({ path: path.join(shots, 'browser-panel-local-1280x800.png') });

  // A new tab becomes active with a pane of its own; the first tab's pane is hidden, not closed.
  await tabs.getByRole('button', { name: 'New browser tab' }).click();
  await page.waitForFunction(() => window.__fakePanes.size === 2);
  assert.equal(await tab('New Tab').getAttribute('aria-current'), 'page');
  assert.equal(await address.inputValue(), 'about:blank');
  await page.waitForFunction((id) => window.__fakePanes.get(id).visible === false, first.id);
  await address.fill('typed but not sent');
  await address.press('Escape');
  assert.equal(await address.inputValue(), 'about:blank');

  // Back and reload act on the active tab's pane.
  await tab('Page of localhost:3000').click();
  assert.equal(await address.inputValue(), 'http://localhost:3000/app');
  await page.waitForFunction((id) => window.__fakePanes.get(id).visible === true, first.id);
  await toolbar.getByRole('button', { name: 'Back' }).click();
  await toolbar.getByRole('button', { name: 'Forward' }).click();
  await toolbar.getByRole('button', { name: 'Reload' }).click();
  await page.waitForFunction(() => window.__fakeNative.calls.filter((c) => c.cmd === 'browser_reload').length === 1);
  assert.deepEqual(await calls(page, 'browser_history'), [
    { id: first.id, delta: -1 },
    { id: first.id, delta: 1 },
  ]);

  // A page's new window becomes a tab; closing a tab destroys its pane.
  await page.evaluate((id) => window.__fakeNative.emit('native-browser', { id, kind: 'newTab', url: 'https://docs.example.org/guide' }), first.id);
  await tab('Page of docs.example.org').waitFor();
  assert.equal(await tab('Page of docs.example.org').getAttribute('aria-current'), 'page');
  await tabs.getByRole('button', { name: 'Close tab New Tab' }).click();
  await page.waitForFunction(() => window.__fakeNative.calls.some((c) => c.cmd === 'browser_destroy'));
  assert.deepEqual(
    (await tabs.getByRole('button').allInnerTexts()).filter(Boolean),
    ['Page of localhost:3000', 'Page of docs.example.org'],
  );
  await page.setViewportSize({ width: 800, height: 600 });
  if (shots) await page.screenshot({ path: path.join(shots, 'browser-panel-800x600.png') });

  // The tabs are saved: a reload shows them again with the same tab active.
  await page.reload();
  await tab('Page of docs.example.org').waitFor();
  assert.equal(await tab('Page of docs.example.org').getAttribute('aria-current'), 'page');
  assert.equal(await address.inputValue(), 'https://docs.example.org/guide');
  assert.equal(await tab('Page of localhost:3000').count(), 1);
  // Only the active tab has a pane until another one is shown.
  assert.equal((await panes(page)).length, 1);

  // Closing every tab closes the browser; its one entry opens it again on a blank tab.
  await tabs.getByRole('button', { name: 'Close tab Page of docs.example.org' }).click();
  await tabs.getByRole('button', { name: 'Close tab Page of localhost:3000' }).click();
  await page.getByText('No tabs are open.').waitFor();
  assert.equal(await toolbar.count(), 0);
  if (shots) await page.screenshot({ path: path.join(shots, 'browser-panel-closed-800x600.png') });
  await page.waitForFunction(() => window.__fakePanes.size === 0);
  await tab('Browser').click();
  await tab('New Tab').waitFor();
  assert.equal(await address.inputValue(), 'about:blank');
  await page.context().close();
});

test('in a signed-in todo, Public URL asks the machine through the realtime socket and reports why it failed', { timeout: scaled(90_000) }, async () => {
  const email = 'newcomer@quellmoth.test';
  const { users } = await h.control('model.seed');
  const me = users.find((u) => u.email === email);
  const dump = await h.control('model.dump');
  const todo = dump.todos.find((t) => t.creatorId === me.id && t.status !== 'DELETED');
  const edge = dump.edges.find((e) => e.userId === me.id);
  const { token } = await h.control('web.oneTimeToken', { email });
  const page = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${encodeURIComponent(token)}`]);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.getByRole('group', { name: `Signed in as ${email}` }).waitFor({ timeout: scaled(20_000) });
  await page.goto(`${h.origin}/t/${todo.id}`);
  // The browser lives in the todo page's side panel.
  await page.getByRole('navigation', { name: 'Side panel views' }).or(page.getByRole('button', { name: 'Open side panel' })).first().waitFor({ timeout: scaled(20_000) });
  if (await page.getByRole('button', { name: 'Open side panel' }).count()) await page.getByRole('button', { name: 'Open side panel' }).click();
  await page.getByRole('navigation', { name: 'Side panel views' }).getByRole('button', { name: 'Browser' }).click();
  const toolbar = page.getByRole('toolbar', { name: 'Browser toolbar' });
  const address = toolbar.getByRole('textbox', { name: 'Address' });
  await address.waitFor({ timeout: scaled(20_000) });
  await address.fill('localhost:5173/app');
  await address.press('Enter');
  const publicUrl = toolbar.getByRole('button', { name: 'Public URL' });
  // The seeded laptop is one machine (its device and its edge), online: a button, not a menu.
  await page.waitForFunction(() => {
    const b = [...document.querySelectorAll('button')].find((x) => x.textContent === 'Public URL');
    return b && !b.disabled;
  });
  assert.equal(await publicUrl.getAttribute('title'), 'This browser can’t reach localhost — create a public tunnel URL');
  await publicUrl.click();
  // No agent of that machine is connected to the stand-in, which says so.
  const notice = page.locator('[data-slot="toast"]').filter({ hasText: 'Could not reach localhost' });
  await notice.getByText('The machine is not connected').waitFor();
  assert.equal(await notice.getAttribute('data-kind'), 'error');
  const sent = (await h.control('frontend.wait', { type: 'FUNCTION_CALL_REQUEST_FRONT' })).messages;
  assert.equal(sent.length, 1);
  assert.equal(sent[0].payload.functionName, 'preview_register_port');
  assert.deepEqual(sent[0].payload.args, { port: 5173 });
  assert.ok([edge.id, edge.deviceId].includes(sent[0].payload.edgeId));
  assert.equal(await address.inputValue(), 'http://localhost:5173/app');
  if (shots) await page.screenshot({ path: path.join(shots, 'browser-public-url-1280x800.png') });
  await page.context().close();
});
