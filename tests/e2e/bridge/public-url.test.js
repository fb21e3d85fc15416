// "Public URL" from the todo browser's toolbar to a local server, through everything between:
// the built web UI in Chromium (fake native panes), its realtime socket, the stand-in, the real
// bridge agent's port registration and preview relay.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import { startSeededMachine } from './harness.js';

const { startHarness } = await import('../../../webui/e2e/harness.mjs');
const EMAIL = 'newcomer@quellmoth.test';
let h;
let site;
let bridge;
let home;

before(async () => {
  site = http.createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end(`local ${req.url}`);
  });
  await new Promise((r) => site.listen(0, '127.0.0.1', r));
  h = await startHarness();
});

after(async () => {
  await bridge?.stop();
  await h?.close();
  site?.close();
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

test('Public URL registers the port with the machine’s agent and opens the tunnel, which serves the local page', { timeout: 150_000 }, async () => {
  const port = Number(new URL(h.api).port);
  const machine = await startSeededMachine(h.control, port, EMAIL, { BRIDGE_SHELL: '/bin/sh' });
  ({ bridge, home } = machine);
  const { me, dump } = machine;
  const todo = dump.todos.find((t) => t.creatorId === me.id && t.status !== 'DELETED');

  const { token } = await h.control('web.oneTimeToken', { email: EMAIL });
  const page = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${encodeURIComponent(token)}`]);
  await page.getByRole('group', { name: `Signed in as ${EMAIL}` }).waitFor({ timeout: 20_000 });
  await page.goto(`${h.origin}/t/${todo.id}`);
  // The browser lives in the todo page's side panel.
  const open = page.getByRole('button', { name: 'Open side panel' });
  await open.waitFor({ timeout: 20_000 });
  await open.click();
  await page.getByRole('navigation', { name: 'Side panel views' }).getByRole('button', { name: 'Browser' }).click();
  const toolbar = page.getByRole('toolbar', { name: 'Browser toolbar' });
  const address = toolbar.getByRole('textbox', { name: 'Address' });
  await address.waitFor({ timeout: 20_000 });
  const local = `localhost:${site.address().port}/app?x=1#top`;
  await address.fill(local);
  await address.press('Enter');
  const publicUrl = toolbar.getByRole('button', { name: 'Public URL' });
  await page.waitForFunction(() => [...document.querySelectorAll('button')].some((b) => b.textContent === 'Public URL' && !b.disabled), null, { timeout: 20_000 });
  await publicUrl.click();

  const tunnel = new RegExp(`^http://127\\.0\\.0\\.1:${port}/preview/[0-9a-f]{32}/app\\?x=1#top$`);
  await page.waitForFunction(
    (source) => window.__fakeNative.calls.some((c) => c.cmd === 'browser_navigate' && new RegExp(source).test(c.args.url)),
    tunnel.source,
    { timeout: 30_000 },
  );
  assert.match(await address.inputValue(), tunnel);
  await bridge.waitFor(new RegExp(`preview: port ${site.address().port} registered`));
  const served = await fetch(await address.inputValue());
  assert.equal(await served.text(), 'local /app?x=1');
  await page.context().close();
});
