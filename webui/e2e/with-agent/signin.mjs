// A sign-in in the browser against the stand-in, with the real bridge agent enrolled as one of
// the user's machines and the tests' fake login tools on its PATH: the devices view's tool card
// shows the link the login handed to $BROWSER, the tab it opens approves, and the card then shows
// the account. Needs the built executable (QUELLMOTH_EXE), so ctest runs it, not `npm test`.
// Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { scaled, startHarness } from '../harness.mjs';
import { waitFor } from '../../../tests/e2e/bridge/harness.js';
import { enrollAgent, openToolCard } from './machine.mjs';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
let agent;
let home;
let tmp;
let approvals;
let approved = 0;

before(async () => {
  h = await startHarness();
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-signin-e2e-'));
  // The page the sign-in link opens: approving there is what the fake login waits for.
  approvals = http.createServer((req, res) => {
    const ok = req.url === '/approve/link';
    if (ok) {
      fs.mkdirSync(path.join(home, '.qm-fake'), { recursive: true });
      fs.writeFileSync(path.join(home, '.qm-fake', 'link.approved'), '');
      approved++;
    }
    res.writeHead(ok ? 200 : 404, { 'content-type': 'text/html' });
    res.end(ok ? '<title>Approved</title><h1>Approved</h1><p>You can close this tab.</p>' : 'not found');
  });
  await new Promise((r) => approvals.listen(0, '127.0.0.1', r));
  ({ agent, home } = await enrollAgent(h, 'login-box', () => ({ TMPDIR: tmp, QM_FAKE_APPROVE_URL: `http://127.0.0.1:${approvals.address().port}` })));
});

after(async () => {
  await agent?.stop();
  await h?.close();
  approvals?.close();
  for (const dir of [home, tmp]) if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

test('a login link handed to $BROWSER is shown, and the login completes once approved', { timeout: scaled(280_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  const { card } = await openToolCard(h, page, 'login-box', 'Fake link login');
  // The card checks the tool's status on the machine when it first shows.
  await card.getByText('Not linked').waitFor({ timeout: scaled(60_000) });

  // Bounded by the test's own limit: on a loaded machine every step of the login is a run on the
  // agent. The wait is awaited below; until then its failure is held, not thrown.
  const popup = context.waitForEvent('page', { timeout: scaled(150_000) });
  popup.catch(() => undefined);
  await card.getByRole('button', { name: 'Connect Fake link login →' }).click();
  const link = card.getByRole('link', { name: 'Open Fake link login ↗' });
  await link.waitFor({ timeout: scaled(150_000) }).catch(async (e) => {
    throw new Error(`${e.message}\nthe card shows: ${await card.innerText()}\nthe agent printed:\n${agent.stderr.slice(-4000)}`);
  });
  assert.equal(await link.getAttribute('href'), `http://127.0.0.1:${approvals.address().port}/approve/link`);
  await card.getByText('Approve in the tab that opened.').waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'signin-link-1280x800.png') });
  await page.setViewportSize({ width: 800, height: 600 });
  if (shots) await page.screenshot({ path: path.join(shots, 'signin-link-800x600.png') });
  await page.setViewportSize({ width: 1280, height: 800 });
  // The sign-in opened the link in a tab of its own; approving there completes the login.
  const tab = await popup;
  await tab.getByRole('heading', { name: 'Approved' }).waitFor({ timeout: scaled(30_000) });
  assert.equal(approved, 1);

  await card.getByText('link-user', { exact: true }).first().waitFor({ timeout: scaled(60_000) });
  assert.equal(await link.count(), 0);
  if (shots) await page.screenshot({ path: path.join(shots, 'signin-done-1280x800.png') });
  // The login's private folder went with it.
  await waitFor(() => fs.readdirSync(tmp).every((n) => !n.startsWith('qlm-login.')), 30_000);
  await context.close();
});
