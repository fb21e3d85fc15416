// A new agent against the stand-in works in its machines' own folders until it names some.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { chooseInMenu, signedInPage } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

test("a new agent's machine lists the machine's own folder", { timeout: scaled(90_000) }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  await chooseInMenu(page, 'button', 'Agents');
  const dialog = page.getByRole('dialog', { name: 'Agents' });
  await dialog.getByRole('button', { name: '+ New agent' }).click();
  await dialog.getByRole('heading', { name: 'New Agent' }).waitFor({ timeout: scaled(15_000) });
  const folders = dialog.getByRole('list', { name: 'Folders on nova-laptop' }).first();
  await folders.getByText('/home/nova/projects/launch', { exact: true }).waitFor({ timeout: scaled(15_000) });
  await folders.scrollIntoViewIfNeeded();
  await shoot(page, 'agent-new-folders');
  await page.context().close();
});

test("a machine's own folders are edited from its row, on the edge and on the device, and a refusal says which", { timeout: scaled(120_000) }, async () => {
  await h.control('model.seed');
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  await chooseInMenu(page, 'button', 'Agents');
  const dialog = page.getByRole('dialog', { name: 'Agents' });
  await dialog.getByRole('button', { name: '+ New agent' }).click();
  await dialog.getByRole('heading', { name: 'New Agent' }).waitFor({ timeout: scaled(15_000) });
  // The edge comes first, then the device it runs on; both are "nova-laptop".
  const [edgeRow, deviceRow] = [0, 1].map((i) => dialog.getByRole('list', { name: 'Machines' }).getByRole('listitem', { name: 'nova-laptop', exact: true }).nth(i));
  const dump = () => h.control('model.dump');

  await edgeRow.getByText("This machine's own folders").click();
  const own = edgeRow.getByRole('list', { name: "nova-laptop's own folders" });
  await own.getByText('/home/nova/projects/launch', { exact: true }).waitFor();
  await edgeRow.getByRole('textbox', { name: 'New folder of nova-laptop' }).fill('/home/nova/projects/site');
  await edgeRow.getByRole('button', { name: 'Add folder' }).last().click();
  await own.getByText('/home/nova/projects/site', { exact: true }).waitFor({ timeout: scaled(15_000) });
  // The list shows the change before the stand-in has it.
  const saved = () => dump().then(({ edges, devices }) => {
    const edge = edges.find((e) => e.name === 'nova-laptop');
    return edge.workspacepaths.length === 2 && { edge, devices };
  });
  const { edge, devices } = await until(saved, 'the edge saved');
  assert.deepEqual(edge.workspacepaths, ['/home/nova/projects/launch', '/home/nova/projects/site']);
  assert.deepEqual(devices.find((d) => d.id === edge.deviceId).workspacePaths, edge.workspacepaths, 'the device follows its edge');
  // A new agent has no folders of its own: it follows the machine's.
  await edgeRow.getByRole('list', { name: 'Folders on nova-laptop' }).getByText('/home/nova/projects/site', { exact: true }).waitFor();
  await shoot(page, 'agent-machine-folders');

  await h.control('model.fail', { path: 'edge.update' });
  await own.getByRole('button', { name: 'Remove /home/nova/projects/site from nova-laptop' }).click();
  await page.getByText(/^Failed to update edge: ./).first().waitFor();
  await own.getByText('/home/nova/projects/site', { exact: true }).waitFor();

  await deviceRow.getByText("This machine's own folders").click();
  const deviceOwn = deviceRow.getByRole('list', { name: "nova-laptop's own folders" });
  await h.control('model.fail', { path: 'device.setWorkspacePaths' });
  await deviceOwn.getByRole('button', { name: 'Remove /home/nova/projects/site from nova-laptop' }).click();
  await page.getByText(/^Failed to update device workspace paths: ./).first().waitFor();
  await deviceOwn.getByRole('button', { name: 'Remove /home/nova/projects/site from nova-laptop' }).click();
  await deviceOwn.getByText('/home/nova/projects/site', { exact: true }).waitFor({ state: 'detached', timeout: scaled(15_000) });
  // As above, the list drops the folder before the stand-in has the save.
  const deviceSaved = () => dump().then(({ devices: now }) => now.find((d) => d.id === edge.deviceId).workspacePaths.length === 1);
  await until(deviceSaved, 'the device saved');
  assert.deepEqual((await dump()).devices.find((d) => d.id === edge.deviceId).workspacePaths, ['/home/nova/projects/launch']);
  await page.context().close();
});

// A fresh seed and a new agent open in the dialog, with nova-laptop's edge and device listed.
async function newAgentOnTheSeed() {
  await h.control('model.seed');
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  await chooseInMenu(page, 'button', 'Agents');
  const dialog = page.getByRole('dialog', { name: 'Agents' });
  await dialog.getByRole('button', { name: '+ New agent' }).click();
  await dialog.getByRole('heading', { name: 'New Agent' }).waitFor({ timeout: scaled(15_000) });
  const rows = dialog.getByRole('list', { name: 'Machines' }).getByRole('listitem', { name: 'nova-laptop', exact: true });
  await until(async () => (await rows.count()) === 2, 'the edge and the device listed');
  const newest = async () => (await h.control('model.dump')).agents.filter((a) => a.name === 'New Agent').at(-1);
  return { page, dialog, rows, newest };
}

test('the per-machine switch takes a machine from the agent and gives it back, its folders kept', { timeout: scaled(120_000) }, async () => {
  const { page, dialog, rows, newest } = await newAgentOnTheSeed();

  const device = dialog.getByRole('switch', { name: 'nova-laptop Device' });
  assert.equal(await device.isChecked(), true);
  await device.click();
  await until(async () => (await rows.count()) === 1, 'the device gone from the machines');
  const { devices } = await h.control('model.dump');
  const laptop = devices.find((d) => d.name === 'nova-laptop');
  await until(async () => (await newest()).devicesConfig?.[laptop.id]?.enabled === false, 'the device switched off in the stand-in');
  assert.deepEqual((await newest()).devicesConfig[laptop.id].workspacePaths, ['/home/nova/projects/launch'], 'its folders kept');
  await shoot(page, 'agent-machine-switch');
  await device.click();
  await until(async () => (await rows.count()) === 2, 'the device back');

  // The edge: its first setting keeps it in its own folders when it comes back.
  const edge = dialog.getByRole('switch', { name: 'nova-laptop Edge' });
  await edge.click();
  await until(async () => (await rows.count()) === 1, 'the edge gone from the machines');
  await edge.click();
  await until(async () => (await rows.count()) === 2, 'the edge back');
  await rows.first().getByRole('list', { name: 'Folders on nova-laptop' }).getByText('/home/nova/projects/launch', { exact: true }).waitFor();
  await page.context().close();
});

test("two machines switched off quickly stay off: the first save's answer does not bring the second back", { timeout: scaled(120_000) }, async () => {
  const { page, dialog, rows, newest } = await newAgentOnTheSeed();
  const { devices, edges } = await h.control('model.dump');
  const [deviceId, edgeId] = [devices.find((d) => d.name === 'nova-laptop').id, edges.find((e) => e.name === 'nova-laptop').id];

  // The first save is held at the stand-in; the second switch is flipped meanwhile.
  await h.control('model.delay', { path: 'agentSettings.update', ms: 3000, times: 1 });
  await dialog.getByRole('switch', { name: 'nova-laptop Device' }).click();
  await dialog.getByRole('switch', { name: 'nova-laptop Edge' }).click();
  let shown = 0;
  await until(async () => {
    shown = Math.max(shown, await rows.count());
    const agent = await newest();
    return agent.devicesConfig?.[deviceId]?.enabled === false && agent.edgesMcpConfigs?.[edgeId]?.enabled === false;
  }, 'both switched off in the stand-in');
  await until(async () => (await h.control('web.calls')).calls.filter((c) => c.path === 'agentSettings.update' && c.input?.agentSettingsId).length >= 2, 'both saves answered');
  await page.waitForLoadState('networkidle');
  shown = Math.max(shown, await rows.count());
  assert.equal(shown, 0, 'no machine came back while the saves were answered');
  await page.context().close();
});
