// The board's entry points for a project's and a todo's life: a new project, renamed and
// deleted from the project menu; a todo deleted from the sidebar and brought back with "Undo".
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { shoot, startHarness, until } from './harness.mjs';
import { signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const FOOTER = 'Fix the broken link in the footer';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

test('a project is made, renamed and deleted from the board', { timeout: 120_000 }, async () => {
  await h.control('model.seed');
  const page = await signedInPage(h, SEED_EMAIL);
  const menu = () => page.getByRole('button', { name: 'Project options' }).click();
  await menu();
  await page.getByRole('menuitem', { name: 'New project…' }).click();
  const dialog = page.getByRole('dialog', { name: 'New project' });
  await dialog.getByLabel('Project name').fill('Garden');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await page.getByRole('heading', { name: 'Garden' }).waitFor({ timeout: 15_000 });
  await shoot(page, 'project-created');

  await menu();
  await page.getByRole('menuitem', { name: 'Rename project…' }).click();
  const rename = page.getByRole('dialog', { name: 'Rename project' });
  await rename.getByLabel('Project name').fill('Orchard');
  await rename.getByRole('button', { name: 'Save' }).click();
  await page.getByRole('heading', { name: 'Orchard' }).waitFor({ timeout: 15_000 });

  await menu();
  await page.getByRole('menuitem', { name: 'Delete project…' }).click();
  await page.getByRole('alertdialog', { name: 'Delete “Orchard”?' }).getByRole('button', { name: 'Delete project' }).click();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: 15_000 });
  const { projects } = await h.control('model.dump');
  assert.equal(projects.find((p) => p.name === 'Orchard')?.status, 'MARKED_DELETED');
  await page.context().close();
});

test('a todo deleted from the sidebar comes back with "Undo"', { timeout: 120_000 }, async () => {
  await h.control('model.seed');
  const page = await signedInPage(h, SEED_EMAIL);
  const sidebar = page.getByRole('navigation', { name: 'Sidebar' });
  const row = sidebar.getByRole('listitem').filter({ hasText: FOOTER });
  await row.hover();
  await row.getByRole('button', { name: `Delete: ${FOOTER}` }).click();
  await row.waitFor({ state: 'detached', timeout: 15_000 });
  const todo = async () => (await h.control('model.dump')).todos.find((t) => t.content === FOOTER);
  assert.equal((await todo()).status, 'DELETED');
  await page.getByRole('button', { name: 'Undo' }).click();
  await sidebar.getByRole('listitem').filter({ hasText: FOOTER }).waitFor({ timeout: 15_000 });
  await until(async () => (await todo()).status !== 'DELETED', 'the todo restored');
  await page.context().close();
});
