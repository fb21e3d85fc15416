// The onboarding against the stand-in: a newcomer's first board gets the setup todo once (a
// failed creation is tried again on the next display), and "Show setup again" in the settings
// leads to a setup todo while the business context stays. Screenshots go to QUELLMOTH_SCREENSHOTS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { boardRow, chooseInMenu, signedInPage, signInWithEmail } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const SETUP_TEXT = 'Help me set up Quellmoth for my business.';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const setupTodos = async (projectId) => (await h.control('model.dump')).todos.filter((t) => t.projectId === projectId && t.content === SETUP_TEXT);

test("a newcomer's first board gets the setup todo once; a failed creation is tried again on the next display", { timeout: scaled(120_000) }, async () => {
  const email = 'arrival@quellmoth.test';
  const fresh = await h.control('onboarding.newUser', { email });
  await h.control('model.fail', { path: 'project.createTodo', message: 'The service is busy' });
  const page = await (await h.browserContext()).newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  const failure = page.waitForEvent('console', { predicate: (m) => m.text().includes('The onboarding todo could not be made'), timeout: scaled(30_000) });
  await signInWithEmail(h, page, email);
  await page.getByRole('heading', { name: 'My board' }).waitFor({ timeout: scaled(20_000) });
  await failure;
  // The refused creation leaves the board as it was.
  const tries = (await h.control('web.calls')).calls.filter((c) => c.path === 'project.createTodo');
  assert.equal(tries.length, 1, 'the first display tried once');
  assert.deepEqual(await setupTodos(fresh.projectId), []);
  await shoot(page, 'onboarding-empty-board');

  await page.reload();
  await page.getByRole('heading', { name: 'My board' }).waitFor({ timeout: scaled(20_000) });
  await boardRow(page, SETUP_TEXT).waitFor({ timeout: scaled(20_000) });
  const [made] = await setupTodos(fresh.projectId);
  assert.equal(made.agentSettingsId, fresh.setupAgentId, 'the setup agent runs it');
  // The board links the document once the todo exists, so the row can show before the link.
  const documents = await until(async () => {
    const d = (await h.control('onboarding.documents')).documents;
    return d[fresh.userId]?.todoId && d;
  }, "the newcomer's onboarding document");
  assert.deepEqual([documents[fresh.userId].completed, documents[fresh.userId].todoId], [false, made.id]);
  await shoot(page, 'onboarding-first-board');

  await page.reload();
  await boardRow(page, SETUP_TEXT).waitFor({ timeout: scaled(20_000) });
  assert.equal((await setupTodos(fresh.projectId)).length, 1, 'made once');
  await page.close();
});

test('"Show setup again" opens a setup todo and keeps the business context and brand voice', { timeout: scaled(120_000) }, async () => {
  const { projects, users } = await h.control('model.seed');
  await h.control('onboarding.setBusinessContext', { projectId: projects.launch, name: 'Nova Bakery', brandVoice: 'Warm and plain-spoken' });
  const page = await signedInPage(h, SEED_EMAIL);
  await chooseInMenu(page, 'button', 'Settings');
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.getByRole('tab', { name: 'Context' }).click();
  const brand = dialog.getByRole('form', { name: 'Brand and voice of Launch plan' });
  await until(async () => (await brand.getByRole('textbox', { name: 'Business name' }).inputValue()) === 'Nova Bakery', 'the business name');
  await shoot(page, 'onboarding-context-tab');

  await dialog.getByRole('button', { name: 'Show setup again' }).click();
  await page.waitForURL(/\/t\/[0-9a-f-]{36}$/);
  await dialog.waitFor({ state: 'detached' });
  const todoId = new URL(page.url()).pathname.split('/').pop();
  const [made] = await setupTodos(projects.launch);
  assert.equal(made?.id, todoId);
  const { agents } = await h.control('model.dump');
  assert.equal(agents.find((a) => a.id === made.agentSettingsId)?.isSetupAgent, true);
  const { documents } = await h.control('onboarding.documents');
  assert.deepEqual([documents[users[0].id].completed, documents[users[0].id].todoId], [false, todoId]);
  await page.getByRole('log', { name: 'Chat' }).waitFor({ timeout: scaled(20_000) });
  await page.getByRole('heading', { name: SETUP_TEXT }).or(page.getByText(SETUP_TEXT).last()).first().waitFor();
  await shoot(page, 'onboarding-setup-todo');

  // The business context is still there, and asking again shows the same open setup todo.
  await page.goBack();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  await chooseInMenu(page, 'button', 'Settings');
  await dialog.getByRole('tab', { name: 'Context' }).click();
  await until(async () => (await brand.getByRole('textbox', { name: 'Brand voice' }).inputValue()) === 'Warm and plain-spoken', 'the brand voice');
  await dialog.getByRole('button', { name: 'Show setup again' }).click();
  await page.waitForURL((u) => u.pathname === `/t/${todoId}`);
  assert.equal((await setupTodos(projects.launch)).length, 1);
  await page.close();
});
