// An install in the browser against the stand-in, with the real bridge agent enrolled as one of
// the user's machines and the tests' fake installer on its PATH: the answer to the install is
// lost with 503, the installer window keeps waiting for the device and shows its output, and the
// install still succeeds once the device finishes. Needs the built executable (QUELLMOTH_EXE),
// so ctest runs it, not `npm test`. Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { scaled, shoot, startHarness } from '../harness.mjs';
import { enrollAgent, openToolCard } from './machine.mjs';

let h;
let agent;
let home;
let gate;

before(async () => {
  h = await startHarness();
  ({ agent, home } = await enrollAgent(h, 'install-box', (dir) => ({ QM_FAKE_INSTALL_GATE: (gate = path.join(dir, 'install-gate')) })));
});

after(async () => {
  await agent?.stop();
  await h?.close();
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

test('an install whose reply was lost with 503 still succeeds', { timeout: scaled(180_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  const { card } = await openToolCard(h, page, 'install-box', 'Fake tool');
  // The card checks the tool on the machine when it first shows.
  await card.getByText('Not installed').waitFor({ timeout: scaled(60_000) });

  await h.control('device.toolOpLoseReply', { count: 1 });
  await card.getByRole('button', { name: 'Install' }).click();
  const win = page.getByRole('dialog', { name: 'Installing…' });
  await win.getByRole('status').getByText('Connection dropped (Service Unavailable), still waiting for the device…').waitFor({ timeout: scaled(30_000) });
  const log = win.getByRole('log', { name: 'Terminal output' });
  await log.getByText(/Downloading qm-fake-tool 1\.4\.2/).waitFor({ timeout: scaled(30_000) });
  assert.equal(fs.existsSync(path.join(home, '.quellmoth/tools/bin/qm-fake-tool')), false);
  await shoot(page, 'tool-install-waiting');

  // The device finishes; its result arrives over the socket although the answer was lost.
  fs.writeFileSync(gate, '');
  const done = page.getByRole('dialog', { name: 'Fake tool installed' });
  await done.waitFor({ timeout: scaled(60_000) });
  await done.getByRole('log').getByText(/Installed qm-fake-tool 1\.4\.2/).waitFor();
  assert.equal(await done.getByRole('status').count(), 0);
  assert.equal(fs.existsSync(path.join(home, '.quellmoth/tools/bin/qm-fake-tool')), true);
  await shoot(page, 'tool-install-done');
  await done.getByRole('button', { name: 'Done' }).click();

  // The card reads the machine's tool state the install brought back.
  await card.getByText('Installed', { exact: true }).waitFor({ timeout: scaled(30_000) });
  await card.getByText('vqm-fake-tool 1.4.2').waitFor();
  await card.getByRole('button', { name: 'Show log' }).click();
  await page.getByRole('dialog', { name: 'Fake tool installed' }).waitFor();
  await context.close();
});

test('the card uninstalls and forgets the tool, and "Rescan tools" finds what the machine has', { timeout: scaled(180_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  const { card } = await openToolCard(h, page, 'install-box', 'Fake tool');
  const bin = path.join(home, '.quellmoth/tools/bin/qm-fake-tool');
  await card.getByText('Installed', { exact: true }).waitFor({ timeout: scaled(60_000) });

  // Uninstalling asks first; Cancel leaves the tool where it is.
  await card.getByRole('button', { name: 'Uninstall' }).click();
  const ask = page.getByRole('alertdialog', { name: 'Uninstall Fake tool?' });
  await ask.getByRole('button', { name: 'Cancel' }).click();
  await ask.waitFor({ state: 'detached' });
  assert.equal(fs.existsSync(bin), true);
  await card.getByRole('button', { name: 'Uninstall' }).click();
  await shoot(page, 'tool-uninstall-question');
  await ask.getByRole('button', { name: 'Uninstall' }).click();
  const done = page.getByRole('dialog', { name: 'Fake tool uninstalled' });
  await done.waitFor({ timeout: scaled(60_000) });
  await done.getByRole('log').getByText('Removed qm-fake-tool').waitFor();
  await done.getByRole('button', { name: 'Done' }).click();
  await card.getByText('Not installed').waitFor({ timeout: scaled(30_000) });
  assert.equal(fs.existsSync(bin), false);

  // Put back behind the page's back: only a rescan tells the page.
  fs.mkdirSync(path.dirname(bin), { recursive: true });
  fs.writeFileSync(bin, '#!/bin/sh\n[ "${1:-}" = --version ] && echo "qm-fake-tool 2.0.0"\nexit 0\n', { mode: 0o755 });
  const panel = page.getByRole('region', { name: 'Tool connections of install-box' });
  await panel.getByRole('button', { name: 'Rescan tools' }).click();
  await card.getByText('vqm-fake-tool 2.0.0').waitFor({ timeout: scaled(60_000) });
  await card.getByText('Installed', { exact: true }).waitFor();

  // Forgetting drops what the page knows and leaves the machine alone.
  await card.getByRole('button', { name: 'Forget' }).click();
  await card.getByText('Not checked').waitFor({ timeout: scaled(30_000) });
  assert.equal(await card.getByRole('button', { name: 'Forget' }).count(), 0);
  assert.equal(fs.existsSync(bin), true);
  assert.equal((await h.control('device.toolOps')).calls.filter((c) => c.toolKey === 'qm-fake-tool').map((c) => c.kind).join(','), 'install,uninstall,forget');
  await shoot(page, 'tool-forgotten');
  await context.close();
});
