// The agent settings dialog against the stand-in, as the seeded user: create, reorder, select,
// delete down to the last agent. Screenshots go to QUELLMOTH_SCREENSHOTS when set.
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

const agentButton = (dialog, name) => dialog.getByRole('list', { name: 'Your agents' }).getByRole('button', { name: new RegExp(`^${name}`) });
const agentNames = async (dialog) =>
  (await dialog.getByRole('list', { name: 'Your agents' }).getByRole('listitem').allInnerTexts()).map((t) => t.split('\n')[0].trim());
const namesBecome = (dialog, names) => until(async () => JSON.stringify(await agentNames(dialog)) === JSON.stringify(names)).catch(async () => assert.deepEqual(await agentNames(dialog), names));

test('the agent dialog creates, reorders, selects and deletes agents, keeping the last one', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  const context = page.context();
  const { projects } = await h.control('model.seed');

  await chooseInMenu(page, 'button', 'Agents');
  const dialog = page.getByRole('dialog', { name: 'Agents' });
  await dialog.waitFor();
  assert.equal(new URL(page.url()).searchParams.get('agent'), 'open');
  // The project's agent is focused and marked in use.
  await dialog.getByRole('heading', { name: 'Quellmoth Agent' }).waitFor();
  await dialog.getByRole('button', { name: 'In use', exact: true }).waitFor();
  assert.deepEqual(await agentNames(dialog), ['Quellmoth Agent', 'Setup Agent']);
  if (shots) await page.screenshot({ path: path.join(shots, 'agents-1280x800.png') });

  // A refused create shows at once, then goes again with the error toast.
  await h.control('model.fail', { path: 'agentSettings.create' });
  await dialog.getByRole('button', { name: '+ New agent' }).click();
  await page.getByText('Failed to create agent', { exact: true }).waitFor();
  assert.deepEqual(await agentNames(dialog), ['Quellmoth Agent', 'Setup Agent']);

  // Create: appended and focused, its id in the address.
  await dialog.getByRole('button', { name: '+ New agent' }).click();
  await dialog.getByRole('heading', { name: 'New Agent' }).waitFor();
  assert.deepEqual(await agentNames(dialog), ['Quellmoth Agent', 'Setup Agent', 'New Agent']);
  await page.waitForFunction(() => /^[0-9a-f-]{36}$/.test(new URL(location.href).searchParams.get('agent') ?? ''));
  const created = new URL(page.url()).searchParams.get('agent');

  // Rename, then move it to the top: one save with the complete order.
  await dialog.getByRole('textbox', { name: 'Name' }).fill('Reviewer');
  await dialog.getByRole('textbox', { name: 'System prompt' }).click();
  await dialog.getByRole('heading', { name: 'Reviewer' }).waitFor();
  await dialog.getByRole('button', { name: 'Move Reviewer up' }).click();
  await dialog.getByRole('button', { name: 'Move Reviewer down' }).waitFor();
  await dialog.getByRole('button', { name: 'Move Reviewer up' }).click();
  await namesBecome(dialog, ['Reviewer', 'Quellmoth Agent', 'Setup Agent']);

  await until(async () => {
    const { agents } = await h.control('model.dump');
    const mine = agents.filter((a) => a.order !== undefined && ['Reviewer', 'Quellmoth Agent', 'Setup Agent'].includes(a.name));
    return mine.sort((a, b) => a.order - b.order)[0]?.name === 'Reviewer';
  });

  // A snippet chip toggles its text into the prompt and is saved.
  await dialog.getByRole('button', { name: 'Direct', exact: true }).click();
  assert.equal(await dialog.getByRole('button', { name: 'Direct', exact: true }).getAttribute('aria-pressed'), 'true');
  await until(async () => (await h.control('model.dump')).agents.find((a) => a.id === created)?.systemMessage === 'Get right to the point.');

  // Where it works: the cloud desktop on standby while the PC is online, so only the PC's
  // machines are listed, the PC primary.
  const machines = dialog.getByRole('list', { name: 'Machines' });
  await machines.getByRole('listitem').first().waitFor();
  assert.equal(await machines.getByText('Cloud desktop').count(), 1);
  await dialog.getByRole('radio', { name: /^Auto/ }).click();
  await page.waitForFunction(() => document.querySelector('input[type=radio]:checked')?.closest('label')?.textContent?.startsWith('Auto'));
  await dialog.getByText('Standby').waitFor();
  await machines.getByText('Cloud desktop').waitFor({ state: 'detached' });
  await until(async () => {
    const { agents, devices } = await h.control('model.dump');
    const cloud = devices.find((d) => d.kind === 'cloud');
    return agents.find((a) => a.id === created)?.devicesConfig?.[cloud.id]?.enabled === 'auto';
  });
  await dialog.getByRole('textbox', { name: 'New folder on nova-laptop' }).first().fill('/home/nova/site');
  await dialog.getByRole('button', { name: 'Add folder' }).first().click();
  await dialog.getByText('/home/nova/site').waitFor();
  await dialog.getByText('Primary').scrollIntoViewIfNeeded();
  if (shots) await page.screenshot({ path: path.join(shots, 'agents-machines-1280x800.png') });

  // Select it for the project.
  await dialog.getByRole('button', { name: 'Use in this project' }).click();
  await dialog.getByRole('button', { name: 'In use', exact: true }).waitFor();
  await until(async () => {
    const calls = (await h.control('web.calls')).calls.filter((c) => c.path === 'user.updateProjectAgentMapping');
    return calls.some((c) => c.input?.['0']?.agentSettingsId === created || c.input?.agentSettingsId === created);
  });

  // The prompt editor at the smaller size: the global defaults show the starter message.
  await dialog.getByRole('button', { name: /^Global Defaults/ }).click();
  await dialog.getByText('Showing starter defaults (not saved yet). Any edit saves them as your custom global message.').waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'agents-global-1280x800.png') });
  await page.setViewportSize({ width: 800, height: 600 });
  if (shots) await page.screenshot({ path: path.join(shots, 'agents-global-800x600.png') });
  await agentButton(dialog, 'Reviewer').click();
  await dialog.getByRole('textbox', { name: 'System prompt' }).scrollIntoViewIfNeeded();
  if (shots) await page.screenshot({ path: path.join(shots, 'agents-prompt-800x600.png') });
  await page.setViewportSize({ width: 1280, height: 800 });

  // Delete down to one: the confirmation, then the button refuses for the last agent.
  for (const name of ['Reviewer', 'Setup Agent']) {
    await agentButton(dialog, name).click();
    await dialog.getByRole('heading', { name }).waitFor();
    await dialog.getByRole('button', { name: 'Delete agent' }).click();
    const confirm = page.getByRole('alertdialog', { name: 'Delete this agent?' });
    await confirm.getByText('This permanently removes the agent and its configuration. This action cannot be undone.').waitFor();
    await confirm.getByRole('button', { name: 'Delete' }).click();
    await confirm.waitFor({ state: 'detached' });
  }
  await namesBecome(dialog, ['Quellmoth Agent']);
  await dialog.getByRole('heading', { name: 'Quellmoth Agent' }).waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Delete agent' }).isDisabled(), true);
  assert.equal((await h.control('model.dump')).agents.filter((a) => a.name !== 'Competitor pricing review').length >= 1, true);

  // Closing takes the dialog out of the address.
  await dialog.getByRole('button', { name: 'Close' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(new URL(page.url()).searchParams.get('agent'), null);
  assert.equal(new URL(page.url()).pathname.includes(projects.launch) || new URL(page.url()).pathname === '/', true);
  await context.close();
});

test('an address with an agent opens the dialog on it, and the export shows the agent as its file', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, 'teammate@quellmoth.test');
  const context = page.context();
  // The export is offered only with the user setting on.
  const saved = await page.evaluate(async (api) => {
    const r = await fetch(`${api}/trpc/cookie/settings.updateUserSettings?batch=1`, {
      method: 'POST',
      credentials: 'include',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ 0: { settings: { showAgentJsonExport: true } } }),
    });
    return r.status;
  }, h.api);
  assert.equal(saved, 200);
  const { agents, users } = await h.control('model.dump').then(async (d) => ({ ...d, users: (await h.control('model.seed')).users }));
  const mate = users.find((u) => u.email === 'teammate@quellmoth.test');
  // The teammate has no agent of their own yet: one made through the dialog is.
  assert.equal(agents.filter((a) => a.userId === mate.id).length, 0);

  await page.goto(`${h.origin}/?agent=__global__`);
  const dialog = page.getByRole('dialog', { name: 'Agents' });
  await dialog.getByRole('heading', { name: 'Global Defaults' }).waitFor({ timeout: scaled(20_000) });
  await dialog.getByRole('button', { name: '+ New agent' }).click();
  await dialog.getByRole('heading', { name: 'New Agent' }).waitFor();
  await page.waitForFunction(() => /^[0-9a-f-]{36}$/.test(new URL(location.href).searchParams.get('agent') ?? ''));
  const id = new URL(page.url()).searchParams.get('agent');
  // With only this agent, it cannot be deleted.
  assert.equal(await dialog.getByRole('button', { name: 'Delete agent' }).isDisabled(), true);

  await dialog.getByRole('button', { name: 'Export JSON' }).click();
  const file = page.getByRole('dialog', { name: `agent-${id}.json` });
  const text = await file.getByLabel(`Contents of agent-${id}.json`).innerText();
  assert.equal(JSON.parse(text).id, id);
  assert.match(text, /\n {2}"name": "New Agent"/);
  await file.getByRole('button', { name: 'Close' }).click();
  await file.waitFor({ state: 'detached' });
  await dialog.getByRole('heading', { name: 'New Agent' }).waitFor();
  await context.close();
});
