// The tool connections panel against the stand-in, as the seeded user: the devices view connects
// Google Drive through the service's sign-in popup and a pasted address (one from another attempt
// refused first), and the agent settings switch what the agent may run on the machine.
// Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness, until } from './harness.mjs';
import { chooseInMenu, signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

test('the devices view connects Google Drive through the sign-in popup and a pasted address', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  const context = page.context();
  // The machine has no remotes yet.
  await h.control('device.execReply', { exitCode: 0, stdout: '[]' });

  await chooseInMenu(page, 'button', 'Devices');
  const dialog = page.getByRole('dialog', { name: 'Devices' });
  const panel = dialog.getByRole('region', { name: 'Tool connections of nova-laptop' });
  await panel.waitFor();
  await panel.getByRole('tab', { name: 'Tools' }).waitFor();
  if (shots) {
    await panel.getByRole('listitem', { name: 'GitHub CLI' }).waitFor();
    await page.screenshot({ path: path.join(shots, 'connections-tools-1280x800.png') });
  }
  // In a small window every machine of the list is named whole.
  await page.setViewportSize({ width: 800, height: 600 });
  const machines = dialog.getByRole('navigation', { name: 'Machines' });
  assert.ok((await machines.getByRole('button').count()) >= 2);
  const cutNames = await machines.evaluate((nav) => [...nav.querySelectorAll('.machine-pick-name')].filter((n) => n.scrollWidth > n.clientWidth + 1).map((n) => n.textContent));
  assert.deepEqual(cutNames, []);
  if (shots) await page.screenshot({ path: path.join(shots, 'connections-tools-800x600.png') });
  await page.setViewportSize({ width: 1280, height: 800 });

  await panel.getByRole('tab', { name: 'Cloud storage' }).click();
  const drive = panel.getByRole('region', { name: 'Google Drive' });
  await drive.getByText('Not connected').waitFor();
  const popupOpened = context.waitForEvent('page');
  await drive.getByRole('button', { name: 'Connect Google Drive' }).click();
  const popup = await popupOpened;
  await popup.getByRole('heading', { name: /Allow rclone/ }).waitFor();
  const address = await popup.locator('#redirect').innerText();
  await popup.close();
  if (shots) await page.screenshot({ path: path.join(shots, 'connections-storage-1280x800.png') });

  // An address of another sign-in attempt is refused and nothing is completed.
  const field = drive.getByRole('textbox', { name: 'Address after approving' });
  const foreign = new URL(address);
  foreign.searchParams.set('state', 'someone-elses-attempt');
  await field.fill(foreign.href);
  await drive.getByRole('button', { name: 'Complete sign-in' }).click();
  await drive.getByRole('alert').filter({ hasText: 'That address belongs to another sign-in attempt — copy the one from this connect.' }).waitFor();
  assert.deepEqual((await h.control('rcloneOauth.calls')).calls.map((c) => c.kind), ['start']);

  // The right address completes it; the remote the service configured is listed again.
  const { flows } = await h.control('rcloneOauth.flows');
  assert.equal(flows.length, 1);
  await h.control('device.execReply', { exitCode: 0, stdout: JSON.stringify([{ name: 'gdrive', type: 'drive', description: '' }]) });
  await field.fill(address);
  await drive.getByRole('button', { name: 'Complete sign-in' }).click();
  await drive.getByText('1 connected').waitFor();
  await drive.getByRole('listitem', { name: 'Google Drive' }).getByRole('button', { name: 'Browse' }).waitFor();
  const calls = (await h.control('rcloneOauth.calls')).calls;
  assert.deepEqual(calls.map((c) => c.kind), ['start', 'complete']);
  assert.equal(calls[1].code, new URL(address).searchParams.get('code'));
  if (shots) {
    await page.setViewportSize({ width: 800, height: 600 });
    await page.screenshot({ path: path.join(shots, 'connections-storage-800x600.png') });
  }
  await context.close();
});

test('the agent settings switch Bash on a machine to run without asking', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  const context = page.context();
  await chooseInMenu(page, 'button', 'Agents');
  const agents = page.getByRole('dialog', { name: 'Agents' });
  await agents.getByRole('heading', { name: 'Quellmoth Agent' }).waitFor();
  const machine = agents.getByRole('list', { name: 'Machines' }).getByRole('listitem', { name: 'nova-laptop' }).first();
  await machine.getByRole('button', { name: 'Tool connections' }).click();
  const dialog = page.getByRole('dialog', { name: 'Tool connections: nova-laptop' });
  const bash = dialog.getByRole('listitem', { name: 'Bash' });
  await bash.waitFor();
  await bash.getByRole('radio', { name: 'Auto' }).click();
  await bash.getByText('AUTO', { exact: true }).waitFor();

  // The filesystem group shows "MIX" once one of its actions differs, and counts as the strictest.
  const fs = dialog.getByRole('listitem', { name: 'Filesystem' });
  await fs.getByRole('radio', { name: 'Auto' }).first().click();
  await fs.getByText('AUTO', { exact: true }).waitFor();
  await fs.getByText('Actions').click();
  await fs.getByRole('radiogroup', { name: 'Edit access' }).getByRole('radio', { name: 'Off' }).click();
  await fs.getByText('MIX', { exact: true }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'connections-access-1280x800.png') });

  const saved = await until(async () => {
    const { agents: list } = await h.control('model.dump');
    const a = list.find((x) => x.name === 'Quellmoth Agent');
    return a?.permissions?.deny?.some((p) => p.endsWith(':UPDATE')) ? a : null;
  });
  assert.ok(saved.permissions.allow.some((p) => p.endsWith(':BASH')));
  assert.ok(saved.permissions.allow.some((p) => p.endsWith(':READ')));
  await context.close();
});
