// The settings dialog and the registry against the stand-in, as the seeded user: a refused save
// is put back, a template starts a todo. Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, shoot, startHarness } from './harness.mjs';
import { chooseInMenu, signedInPage } from './board.mjs';

const shots = process.env.QUELLMOTH_SCREENSHOTS;

const SEED_EMAIL = 'newcomer@quellmoth.test';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

async function signedIn() {
  const page = await signedInPage(h, SEED_EMAIL);
  return page;
}

const openSettings = async (page) => {
  await chooseInMenu(page, 'button', 'Settings');
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.waitFor();
  return dialog;
};

test('a settings change the stand-in refuses is put back; one it takes is kept across a reload', { timeout: scaled(120_000) }, async () => {
  const page = await signedIn();
  let dialog = await openSettings(page);
  await dialog.getByRole('tab', { name: 'Behavior' }).click();
  const sound = () => dialog.getByRole('switch', { name: 'Play Sound When TODO Is Done' });
  assert.equal(await sound().getAttribute('aria-checked'), 'false');

  await h.control('model.delay', { path: 'settings.updateUserSettings', ms: 1500 });
  await h.control('model.fail', { path: 'settings.updateUserSettings' });
  await sound().click();
  assert.equal(await sound().getAttribute('aria-checked'), 'true', 'shown at once');
  await page.getByText('Error', { exact: true }).first().waitFor();
  assert.equal(await sound().getAttribute('aria-checked'), 'false', 'put back');

  await sound().click();
  await page.waitForFunction(() => document.querySelector('[role="switch"][aria-label="Play Sound When TODO Is Done"]')?.getAttribute('aria-checked') === 'true');
  await dialog.getByRole('tab', { name: 'View' }).click();
  await dialog.getByRole('combobox', { name: 'Thinking Traces' }).waitFor();
  // The windows' automatic grid follows its row; a refused change goes back in both.
  const columns = dialog.getByRole('combobox', { name: 'Automatic Preview Layout' });
  const stored = () => page.evaluate(() => localStorage.getItem('preview-auto-columns'));
  await columns.selectOption('4');
  await page.waitForFunction(() => localStorage.getItem('preview-auto-columns') === '4');
  await h.control('model.delay', { path: 'settings.updateUserSettings', ms: 1000 });
  await h.control('model.fail', { path: 'settings.updateUserSettings' });
  await columns.selectOption('2');
  await page.waitForFunction(() => localStorage.getItem('preview-auto-columns') === '2');
  await page.getByText('The setting was not saved: Injected failure', { exact: true }).last().waitFor();
  await page.waitForFunction(() => localStorage.getItem('preview-auto-columns') === '4');
  assert.equal(await columns.inputValue(), '4');
  assert.equal(await stored(), '4');
  await shoot(page, 'settings-view');

  // The profile's name goes through the auth server; its refusal says so and keeps the old name.
  await dialog.getByRole('tab', { name: 'Profile' }).click();
  await h.control('web.fail', { path: '/update-user' });
  await dialog.getByRole('textbox', { name: 'Name' }).fill('Nova N.');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await page.getByText('Update failed', { exact: true }).first().waitFor();
  await dialog.getByRole('button', { name: 'Save' }).click();
  await page.getByText('Your name has been updated', { exact: true }).waitFor();
  await shoot(page, 'settings-profile');
  for (const [tab, ready, name] of [
    ['Context', () => dialog.getByText('No brand or voice set up for this project yet.'), 'settings-context'],
    ['Data Control', () => dialog.getByRole('button', { name: 'Invalidate Others' }), 'settings-data'],
    ['API Keys', () => dialog.getByRole('button', { name: 'Copy default' }), 'settings-apikeys'],
  ]) {
    await dialog.getByRole('tab', { name: tab }).click();
    await ready().waitFor();
    await shoot(page, name);
  }

  await page.reload();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  dialog = await openSettings(page);
  await dialog.getByRole('tab', { name: 'Behavior' }).click();
  assert.equal(await sound().getAttribute('aria-checked'), 'true', 'the service kept it');
  assert.equal(await dialog.getByRole('textbox', { name: 'Name' }).count(), 0);
  await dialog.getByRole('tab', { name: 'Profile' }).click();
  assert.equal(await dialog.getByRole('textbox', { name: 'Name' }).inputValue(), 'Nova N.');

  // The list of tabs on a narrow screen.
  await page.setViewportSize({ width: 600, height: 800 });
  await dialog.getByRole('navigation', { name: 'Settings sections' }).getByRole('button', { name: /^Keyboard/ }).click();
  await dialog.getByRole('button', { name: '← Back to settings list' }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'settings-narrow-600x800.png') });
  await dialog.getByRole('button', { name: '← Back to settings list' }).click();
  if (shots) await page.screenshot({ path: path.join(shots, 'settings-list-600x800.png') });
  await page.close();
});

test('a template of the registry starts a todo of the project and opens it', { timeout: scaled(120_000) }, async () => {
  const page = await signedIn();
  const { projects } = await h.control('model.seed');
  await chooseInMenu(page, 'link', 'TODO Registry');
  await page.getByRole('heading', { name: 'TODO Registry' }).waitFor();
  await page.getByRole('region', { name: 'All templates' }).getByRole('button', { name: 'Start SEO audit of the landing page' }).waitFor();
  await shoot(page, 'registry');
  // The request form at the end takes a request.
  const request = page.getByRole('button', { name: 'Submit TODO' });
  await request.scrollIntoViewIfNeeded();
  assert.equal(await request.isEnabled(), true);
  if (shots) await page.screenshot({ path: path.join(shots, 'registry-end-1280x800.png') });

  // The search reaches the address once typing pauses.
  await page.getByRole('searchbox', { name: 'Search templates' }).fill('audit');
  await page.waitForURL((u) => u.searchParams.get('search') === 'audit');

  await page.getByRole('region', { name: 'All templates' }).getByRole('button', { name: 'Start SEO audit of the landing page' }).click();
  const dialog = page.getByRole('dialog', { name: 'SEO audit of the landing page' });
  await dialog.getByText('Private system prompt — set by the template, not editable.').waitFor();
  await dialog.getByRole('list', { name: 'Requirements' }).waitFor();
  await shoot(page, 'registry-start');
  await dialog.getByRole('button', { name: 'Start TODO' }).click();
  await page.waitForURL(/\/t\/[0-9a-f-]{36}$/);
  const todoId = new URL(page.url()).pathname.split('/').pop();
  const { todos, agents } = await h.control('model.dump');
  const todo = todos.find((t) => t.id === todoId);
  assert.equal(todo?.projectId, projects.launch);
  assert.equal(todo?.specId, 'seo-audit');
  assert.equal(agents.find((a) => a.id === todo.agentSettingsId)?.name, 'SEO Auditor');
  await page.close();
});
