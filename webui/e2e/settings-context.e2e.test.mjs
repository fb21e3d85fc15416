// The settings' Context tab against the stand-in, as the seeded user: the brand and voice of the
// project the picker chooses (a refused save put back, a kept one surviving a reload), the
// machines' shared folders, the vault of connections with the machine's tool connections, and
// restarting the setup. Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { chooseInMenu, signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const SETUP_TEXT = 'Help me set up Quellmoth for my business.';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

async function contextTab(page) {
  await chooseInMenu(page, 'button', 'Settings');
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.getByRole('tab', { name: 'Context' }).click();
  return dialog;
}

const contextOf = async (projectId) => (await h.control('model.dump')).businessContexts.find((c) => c.projectId === projectId) ?? null;

test('the brand and voice follow the project picker; a refused save is put back, a kept one survives a reload', { timeout: scaled(120_000) }, async () => {
  const { projects } = await h.control('model.seed');
  await h.control('onboarding.setBusinessContext', { projectId: projects.personal, name: 'Nova at home', brandVoice: 'Dry and brief' });
  const page = await signedInPage(h, SEED_EMAIL);
  let dialog = await contextTab(page);
  const brand = dialog.getByRole('region', { name: 'Brand and voice' });

  // The open project comes first: it has no brand yet.
  const launch = brand.getByRole('form', { name: 'Brand and voice of Launch plan' });
  await launch.getByText('No brand or voice set up for this project yet.', { exact: false }).waitFor();
  assert.equal(await launch.getByRole('textbox', { name: 'Business name' }).inputValue(), '');
  assert.equal(await launch.getByRole('button', { name: 'Save brand and voice' }).isDisabled(), true);

  // The picker switches to the other project's brand and voice.
  await brand.getByRole('combobox', { name: 'Project' }).selectOption({ label: 'Personal' });
  const personal = brand.getByRole('form', { name: 'Brand and voice of Personal' });
  const voice = personal.getByRole('textbox', { name: 'Brand voice' });
  await until(async () => (await voice.inputValue()) === 'Dry and brief', 'the brand voice of Personal');
  assert.equal(await personal.getByRole('textbox', { name: 'Business name' }).inputValue(), 'Nova at home');
  await shoot(page, 'settings-context-brand');

  // Refused: the Error toast, the stand-in keeps the old voice, the typed text stays to retry.
  await h.control('model.fail', { path: 'businessContext.update' });
  await voice.fill('Dry, brief and kind');
  await personal.getByRole('button', { name: 'Save brand and voice' }).click();
  await page.getByText('The brand and voice were not saved: Injected failure', { exact: true }).first().waitFor();
  assert.equal((await contextOf(projects.personal)).brandVoice, 'Dry and brief');
  assert.equal(await voice.inputValue(), 'Dry, brief and kind');
  await personal.getByRole('button', { name: 'Save brand and voice' }).click();
  await page.getByText('Brand and voice saved', { exact: true }).first().waitFor();
  assert.equal((await contextOf(projects.personal)).brandVoice, 'Dry, brief and kind');

  // A project without a brand gets one from the form.
  await brand.getByRole('combobox', { name: 'Project' }).selectOption({ label: 'Launch plan' });
  await launch.getByRole('textbox', { name: 'Business name' }).fill('Quellmoth launch');
  await launch.getByRole('textbox', { name: 'What it does' }).fill('A desktop client for agents working through todos');
  await launch.getByRole('button', { name: 'Save brand and voice' }).click();
  await until(async () => (await contextOf(projects.launch))?.name === 'Quellmoth launch', 'the new business context of Launch plan');

  await page.reload();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  dialog = await contextTab(page);
  await until(
    async () => (await dialog.getByRole('form', { name: 'Brand and voice of Launch plan' }).getByRole('textbox', { name: 'What it does' }).inputValue()) === 'A desktop client for agents working through todos',
    'the saved description after the reload',
  );
  await page.close();
});

test("the workspace files are the machines' own folders, added and removed there; a refusal puts them back", { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  const dialog = await contextTab(page);
  const files = dialog.getByRole('region', { name: 'Workspace files' });
  const laptop = files.getByRole('list', { name: "Machines' folders" }).getByRole('listitem', { name: 'nova-laptop' });
  await laptop.getByRole('list', { name: 'Folders on nova-laptop' }).getByText('/home/nova/projects/launch').waitFor();
  await files.getByRole('listitem', { name: 'Cloud desktop' }).getByText('/workspace').waitFor();
  await files.getByText('No folders of this browser yet.', { exact: false }).waitFor();
  await files.scrollIntoViewIfNeeded();
  await shoot(page, 'settings-context-files');

  const laptopRecord = async () => (await h.control('model.dump')).devices.find((d) => d.name === 'nova-laptop');
  const laptopEdge = async () => (await h.control('model.dump')).edges.find((e) => e.name === 'nova-laptop');
  // Added on the machine, and its edge offers it too.
  await laptop.getByRole('textbox', { name: 'New folder on nova-laptop' }).fill('/home/nova/projects/site');
  await laptop.getByRole('button', { name: 'Add folder' }).click();
  await until(async () => (await laptopEdge()).workspacepaths.includes('/home/nova/projects/site'), "the new folder on the laptop's edge");
  assert.deepEqual((await laptopRecord()).workspacePaths, ['/home/nova/projects/launch', '/home/nova/projects/site']);

  // A folder that is not an absolute path is refused before it is sent, saying so, and stays in
  // the field to be corrected.
  const newFolder = laptop.getByRole('textbox', { name: 'New folder on nova-laptop' });
  await newFolder.fill('notes');
  await laptop.getByRole('button', { name: 'Add folder' }).click();
  await laptop.getByRole('alert').filter({ hasText: '"notes" is not an absolute path: give the whole path from the root, like /home/you/notes.' }).waitFor();
  assert.equal(await newFolder.inputValue(), 'notes');
  assert.equal(await newFolder.getAttribute('aria-invalid'), 'true');
  assert.equal(await laptop.getByRole('listitem').filter({ hasText: 'notes' }).count(), 0);
  assert.deepEqual((await laptopRecord()).workspacePaths, ['/home/nova/projects/launch', '/home/nova/projects/site']);
  // A refusal of the service's own still shows with its reason, and the list goes back.
  await h.control('model.fail', { path: 'device.setWorkspacePaths' });
  await newFolder.fill('/home/nova/notes');
  await laptop.getByRole('alert').waitFor({ state: 'detached' });
  await laptop.getByRole('button', { name: 'Add folder' }).click();
  await page.getByText(/^Failed to update device workspace paths: ./).first().waitFor();
  await until(async () => (await laptop.getByText('/home/nova/notes', { exact: true }).count()) === 0, 'the refused folder to go again');
  assert.deepEqual((await laptopRecord()).workspacePaths, ['/home/nova/projects/launch', '/home/nova/projects/site']);

  await laptop.getByRole('button', { name: 'Remove folder /home/nova/projects/launch' }).click();
  await until(async () => (await laptopRecord()).workspacePaths.join() === '/home/nova/projects/site', 'the removed folder to be gone');
  await laptop.getByRole('list', { name: 'Folders on nova-laptop' }).getByText('/home/nova/projects/launch').waitFor({ state: 'detached' });
  await page.close();
});

test('the vault lists what each machine has connected and opens its tool connections, where an account signs out', { timeout: scaled(120_000) }, async () => {
  const dump = await h.control('model.dump');
  const laptop = dump.devices.find((d) => d.name === 'nova-laptop');
  await h.control('devices.setTools', {
    deviceId: laptop.id,
    tools: {
      gh: { installed: true, authenticated: true, statusOutput: 'github.com\n  ✓ Logged in to github.com account nova-dev (keyring)\n' },
      rclone: { installed: true, authenticated: true, statusOutput: 'gdrive: drive\nstore: quellmoth' },
      vercel: { installed: true, authenticated: false, statusOutput: 'Not logged in' },
    },
  });
  const page = await signedInPage(h, SEED_EMAIL);
  const dialog = await contextTab(page);
  const vault = dialog.getByRole('region', { name: 'Vault' });
  const connections = vault.getByRole('list', { name: 'Connections on nova-laptop' });
  await connections.getByRole('listitem').filter({ hasText: 'GitHub CLI' }).getByText('nova-dev').waitFor();
  await connections.getByRole('listitem').filter({ hasText: 'Google Drive' }).waitFor();
  assert.deepEqual(
    (await connections.getByRole('listitem').allInnerTexts()).map((t) => t.replace(/\s+/g, ' ').trim()),
    ['GitHub CLI nova-dev', 'Google Drive Connected'],
    "the service's own storage and a tool not signed in are no connections",
  );
  await vault.getByRole('listitem', { name: 'Cloud desktop' }).getByText('This machine has not reported its tools yet.').waitFor();
  await vault.scrollIntoViewIfNeeded();
  await shoot(page, 'settings-context-vault');

  await vault.getByRole('button', { name: 'Manage connections of nova-laptop' }).click();
  const manage = page.getByRole('dialog', { name: 'Connections' });
  const panel = manage.getByRole('region', { name: 'Tool connections of nova-laptop' });
  const gh = panel.getByRole('listitem', { name: 'GitHub CLI' });
  await gh.getByRole('button', { name: 'Sign out nova-dev' }).waitFor();
  await shoot(page, 'settings-context-vault-manage');
  await gh.getByRole('button', { name: 'Sign out nova-dev' }).click();
  const logout = await until(
    async () => (await h.control('edge.scriptCalls')).calls.find((c) => c.machineId === laptop.id && c.cmd.includes('gh auth logout')),
    'the logout command on the laptop',
  );
  assert.match(logout.cmd, /gh auth logout --hostname github\.com --user 'nova-dev'/);
  await manage.getByRole('button', { name: 'Done' }).click();
  await manage.waitFor({ state: 'detached' });
  assert.equal(await dialog.isVisible(), true, 'the settings stay open');
  await page.close();
});

test('"Delete & restart" removes the business context and starts a fresh setup todo; a refusal keeps it', { timeout: scaled(120_000) }, async () => {
  const { projects } = await h.control('model.seed');
  await h.control('onboarding.setBusinessContext', { projectId: projects.launch, name: 'Nova Bakery', brandVoice: 'Warm and plain-spoken' });
  const page = await signedInPage(h, SEED_EMAIL);
  const dialog = await contextTab(page);
  const name = dialog.getByRole('form', { name: 'Brand and voice of Launch plan' }).getByRole('textbox', { name: 'Business name' });
  await until(async () => (await name.inputValue()) === 'Nova Bakery', 'the business name');

  // Cancelling and a refusal leave the context as it was.
  await dialog.getByRole('button', { name: 'Restart setup' }).click();
  let confirm = page.getByRole('alertdialog', { name: 'Restart setup' });
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await confirm.waitFor({ state: 'detached' });
  await h.control('model.fail', { path: 'businessContext.restartSetup', message: 'The service is busy' });
  await dialog.getByRole('button', { name: 'Restart setup' }).click();
  confirm = page.getByRole('alertdialog', { name: 'Restart setup' });
  await shoot(page, 'settings-context-restart');
  await confirm.getByRole('button', { name: 'Delete & restart' }).click();
  await page.getByText('The setup could not be restarted: The service is busy', { exact: true }).first().waitFor();
  assert.equal((await contextOf(projects.launch))?.name, 'Nova Bakery');
  const before = (await h.control('model.dump')).todos.filter((t) => t.content === SETUP_TEXT).length;

  await confirm.getByRole('button', { name: 'Delete & restart' }).click();
  await page.getByText('Business context removed — onboarding starts fresh', { exact: true }).first().waitFor();
  await page.waitForURL(/\/t\/[0-9a-f-]{36}$/);
  await dialog.waitFor({ state: 'detached' });
  assert.equal(await contextOf(projects.launch), null);
  const todoId = new URL(page.url()).pathname.split('/').pop();
  const setups = (await h.control('model.dump')).todos.filter((t) => t.content === SETUP_TEXT);
  assert.equal(setups.length, before + 1, 'a new setup todo');
  assert.equal(setups.find((t) => t.id === todoId)?.projectId, projects.launch);
  const { documents } = await h.control('onboarding.documents');
  assert.equal(Object.values(documents).find((d) => d.todoId === todoId)?.completed, false);

  // The tab shows the project without a brand again.
  await page.goBack();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  await contextTab(page);
  await dialog.getByRole('form', { name: 'Brand and voice of Launch plan' }).getByText('No brand or voice set up for this project yet.', { exact: false }).waitFor();
  await page.close();
});
