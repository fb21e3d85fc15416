// The composer's mention picker and a template's missing requirements against the stand-in, as
// the seeded user: a chosen workspace command is expanded when the todo is sent, the settings'
// row turns the picker off, and the start dialog offers what can be done about what is missing.
// Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness } from './harness.mjs';
import { chooseInMenu, signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const signedIn = () => signedInPage(h, SEED_EMAIL);

test('"@" in a todo\'s chat offers the workspace commands; the chosen one is expanded when sent; the settings turn it off', { timeout: scaled(120_000) }, async () => {
  const { devices, edges, todos } = await h.control('model.dump');
  const survey = todos.find((t) => t.content.startsWith('Survey three competitors'));
  const skills = [
    { name: 'deploy', kind: 'command', path: '/w/.commands/deploy.md' },
    { name: 'design-review', kind: 'command', path: '/w/.commands/design-review.md' },
    { name: 'build', kind: 'command', path: '/w/.commands/build.md' },
    { name: 'tone', kind: 'skill', path: '/w/.skills/tone.md' },
  ];
  const files = { '/w/.commands/deploy.md': '---\ndescription: ship it\n---\nDeploy to $ARGUMENTS now' };
  for (const m of [...devices, ...edges]) await h.control('edge.script', { machineId: m.id, skills, files });
  const page = await signedIn();
  await page.goto(`${h.origin}/t/${survey.id}`);
  const chat = page.getByRole('log', { name: 'Chat' });
  await chat.waitFor({ timeout: scaled(20_000) });
  const field = page.getByRole('textbox', { name: 'Message' });
  await field.click();
  await field.pressSequentially('@de');
  const list = page.getByRole('listbox', { name: 'Workspace commands' });
  await list.waitFor();
  assert.deepEqual(await list.getByRole('option').allTextContents(), ['@deploy', '@design-review']);
  await shoot(page, 'composer-mentions');
  await page.keyboard.press('Enter');
  assert.equal(await field.inputValue(), '@deploy ');
  await field.pressSequentially('staging');
  await page.keyboard.press('Enter');
  // What went to the agent is the command's file, with the rest of the message in it.
  await chat.getByText('Deploy to staging now', { exact: true }).waitFor({ timeout: scaled(20_000) });
  await shoot(page, 'composer-mention-sent');

  await chooseInMenu(page, 'button', 'Settings');
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.getByRole('tab', { name: 'Behavior' }).click();
  const row = dialog.getByRole('switch', { name: 'Mentions: Workspace commands' });
  await row.click();
  await page.waitForFunction(() => document.querySelector('[role="switch"][aria-label="Mentions: Workspace commands"]')?.getAttribute('aria-checked') === 'false');
  await shoot(page, 'settings-behavior-mentions');
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  await field.click();
  await field.fill('');
  await field.pressSequentially('@de');
  assert.equal(await field.inputValue(), '@de');
  assert.equal(await list.count(), 0);
  await page.close();
});

test('the start dialog offers installing a catalogue tool on a connected machine and leads a code folder to the agent settings', { timeout: scaled(120_000) }, async () => {
  const page = await signedIn();
  // No machine has a folder of code yet.
  const { devices } = await h.control('model.dump');
  await page.evaluate(
    async ({ api, ids }) => {
      for (const id of ids) {
        const r = await fetch(`${api}/trpc/cookie/device.setWorkspacePaths?batch=1`, { method: 'POST', credentials: 'include', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ 0: { id, paths: [] } }) });
        if (!r.ok) throw new Error(`setWorkspacePaths: ${r.status}`);
      }
    },
    { api: h.api, ids: devices.map((d) => d.id) },
  );
  await page.reload();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  await chooseInMenu(page, 'link', 'TODO Registry');
  await page.getByRole('heading', { name: 'TODO Registry' }).waitFor();
  await page.getByRole('region', { name: 'All templates' }).getByRole('button', { name: 'Start Release notes from GitHub' }).click();
  const dialog = page.getByRole('dialog', { name: 'Release notes from GitHub' });
  const missing = dialog.getByRole('note', { name: 'What is missing' });
  await missing.getByRole('button', { name: 'Install GitHub CLI on nova-laptop', exact: true }).waitFor();
  await shoot(page, 'registry-start-missing');
  await missing.getByRole('button', { name: 'Open the agent settings, Machines' }).click();
  await page.getByRole('dialog', { name: 'Agents' }).waitFor();
  assert.equal(await dialog.count(), 0);
  await page.close();
});
