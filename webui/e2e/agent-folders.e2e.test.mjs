// A new agent against the stand-in works in its machines' own folders until it names some.
import { after, before, test } from 'node:test';
import { startHarness, shoot } from './harness.mjs';
import { signedInPage } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

test("a new agent's machine lists the machine's own folder", { timeout: 90_000 }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  await page.getByRole('navigation', { name: 'Sidebar' }).getByRole('button', { name: 'Agents' }).click();
  const dialog = page.getByRole('dialog', { name: 'Agents' });
  await dialog.getByRole('button', { name: '+ New agent' }).click();
  await dialog.getByRole('heading', { name: 'New Agent' }).waitFor({ timeout: 15_000 });
  const folders = dialog.getByRole('list', { name: 'Folders on nova-laptop' }).first();
  await folders.getByText('/home/nova/projects/launch', { exact: true }).waitFor({ timeout: 15_000 });
  await folders.scrollIntoViewIfNeeded();
  await shoot(page, 'agent-new-folders');
  await page.context().close();
});
