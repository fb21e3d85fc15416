// The board's entry points for a project's and a todo's life: a new project, renamed and
// deleted from the project menu; a todo deleted from the sidebar and brought back with "Undo";
// a machine renamed from the devices view.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { chooseInMenu, signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const FOOTER = 'Fix the broken link in the footer';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

test('a project is made, renamed and deleted from the board', { timeout: scaled(120_000) }, async () => {
  await h.control('model.seed');
  const page = await signedInPage(h, SEED_EMAIL);
  const menu = () => page.getByRole('button', { name: 'Project options' }).click();
  await menu();
  await page.getByRole('menuitem', { name: 'New project…' }).click();
  const dialog = page.getByRole('dialog', { name: 'New project' });
  await dialog.getByLabel('Project name').fill('Garden');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await page.getByRole('heading', { name: 'Garden' }).waitFor({ timeout: scaled(15_000) });
  await shoot(page, 'project-created');

  await menu();
  await page.getByRole('menuitem', { name: 'Rename project…' }).click();
  const rename = page.getByRole('dialog', { name: 'Rename project' });
  await rename.getByLabel('Project name').fill('Orchard');
  await rename.getByRole('button', { name: 'Save' }).click();
  await page.getByRole('heading', { name: 'Orchard' }).waitFor({ timeout: scaled(15_000) });

  await menu();
  await page.getByRole('menuitem', { name: 'Delete project…' }).click();
  await page.getByRole('alertdialog', { name: 'Delete “Orchard”?' }).getByRole('button', { name: 'Delete project' }).click();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(15_000) });
  const { projects } = await h.control('model.dump');
  assert.equal(projects.find((p) => p.name === 'Orchard')?.status, 'MARKED_DELETED');
  await page.context().close();
});

test('a todo deleted from the sidebar comes back with "Undo"', { timeout: scaled(120_000) }, async () => {
  await h.control('model.seed');
  const page = await signedInPage(h, SEED_EMAIL, { layout: 'sidebar' });
  const sidebar = page.getByRole('navigation', { name: 'Sidebar' });
  const row = sidebar.getByRole('listitem').filter({ hasText: FOOTER });
  await row.hover();
  await row.getByRole('button', { name: `Delete: ${FOOTER}` }).click();
  await row.waitFor({ state: 'detached', timeout: scaled(15_000) });
  const todo = async () => (await h.control('model.dump')).todos.find((t) => t.content === FOOTER);
  assert.equal((await todo()).status, 'DELETED');
  await page.getByRole('button', { name: 'Undo' }).click();
  await sidebar.getByRole('listitem').filter({ hasText: FOOTER }).waitFor({ timeout: scaled(15_000) });
  await until(async () => (await todo()).status !== 'DELETED', 'the todo restored');
  await page.context().close();
});

test('a machine is renamed from the devices view, and a refused name says why', { timeout: scaled(120_000) }, async () => {
  await h.control('model.seed');
  const page = await signedInPage(h, SEED_EMAIL);
  await chooseInMenu(page, 'button', 'Devices');
  const devices = page.getByRole('dialog', { name: 'Devices' });
  const open = async (name) => {
    const button = devices.getByRole('button', { name: `Rename ${name}` });
    await button.waitFor({ timeout: scaled(15_000) });
    await button.click();
    return page.getByRole('dialog', { name: 'Rename machine' });
  };
  let dialog = await open('nova-laptop');
  const field = dialog.getByRole('textbox', { name: 'Machine name' });
  assert.equal(await field.inputValue(), 'nova-laptop');
  // White space alone is no name.
  await field.fill('   ');
  assert.equal(await dialog.getByRole('button', { name: 'Save' }).isDisabled(), true);

  // The backend's refusal stays in the dialog, with what was typed.
  await h.control('model.fail', { path: 'device.rename', code: 'BAD_REQUEST', message: 'That name is taken', times: 1 });
  await field.fill('Studio desk');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await dialog.getByRole('alert').filter({ hasText: 'That name is taken' }).waitFor({ timeout: scaled(15_000) });
  assert.equal(await field.inputValue(), 'Studio desk');
  await shoot(page, 'machine-rename-refused');

  await dialog.getByRole('button', { name: 'Save' }).click();
  await dialog.waitFor({ state: 'detached', timeout: scaled(15_000) });
  // The list is read again: the picker, the header and the panel carry the new name.
  await devices.getByRole('region', { name: 'Tool connections of Studio desk' }).waitFor({ timeout: scaled(15_000) });
  await devices.getByRole('heading', { name: 'Studio desk' }).waitFor();
  const { devices: stored } = await h.control('model.dump');
  assert.ok(stored.some((d) => d.name === 'Studio desk' && d.kind === 'bridge'));
  await shoot(page, 'machine-renamed');

  // The cloud desktop is renamed the same way; an edge-only machine has no rename.
  await devices.getByRole('navigation', { name: 'Machines' }).getByRole('button', { name: /Cloud desktop/ }).click();
  dialog = await open('Cloud desktop');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await dialog.waitFor({ state: 'detached', timeout: scaled(15_000) });
  await page.context().close();
});
