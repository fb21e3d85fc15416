// A todo shared by link, opened against the stand-in: a visitor without an account reads it and is
// asked to sign in; a signed-in user who is no member of its project forks it into their own
// project and lands on the new todo. Also the todo page's header menu and the panel of a message
// that waits for a manual start. Screenshots go to QUELLMOTH_SCREENSHOTS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness, until } from './harness.mjs';
import { signInWithEmail } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const ANSWER = 'Astro builds the docs in 4 s';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
let seed;
before(async () => {
  h = await startHarness();
  seed = await h.control('model.seed');
});
after(async () => h?.close());
const shot = async (page, name) => {
  if (shots) await page.screenshot({ path: path.join(shots, name) });
};
const footer = (page) => page.getByRole('contentinfo', { name: 'Read-only' });

test('signed out: the shared todo reads as a read-only page, subscribes to nothing, and offers the sign-in', { timeout: scaled(90_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  const { todoId } = seed.sharedTodo;
  await page.goto(`${h.origin}/t/${todoId}`);
  await page.getByText(ANSWER, { exact: false }).waitFor({ timeout: scaled(30_000) });
  await footer(page).getByText('Read-only shared view.').waitFor();
  assert.equal(await page.getByRole('heading', { name: 'Compare three static site generators for the docs' }).count(), 1);
  assert.equal(await page.getByRole('button', { name: 'Todo actions' }).count(), 0);
  assert.equal(await page.getByRole('textbox', { name: 'Todo title' }).count(), 0);
  // The guest's socket is up and watches nothing of this todo.
  const tabs = await until(async () => {
    const t = (await h.control('frontend.tabs')).tabs.filter((x) => x.confirmed);
    return t.length ? t : null;
  }, 'the guest page connected');
  assert.ok(tabs.every((t) => !t.todos?.includes(todoId)));
  const { calls } = await h.control('web.calls');
  assert.ok(calls.some((c) => c.path === 'todo.getPublic'));
  assert.ok(!calls.some((c) => c.path === 'todo.subscribe'));
  // The guest session asks nothing of the owner's project either.
  assert.deepEqual(calls.filter((c) => c.error).map((c) => `${c.path} ${c.error}`), []);
  await shot(page, 'shared-todo-guest-1280x800.png');
  await page.setViewportSize({ width: 800, height: 600 });
  await footer(page).getByRole('button', { name: 'Sign in to start your own chat.' }).waitFor();
  await shot(page, 'shared-todo-guest-800x600.png');
  await footer(page).getByRole('button', { name: 'Sign in to start your own chat.' }).click();
  await page.getByLabel('Email address').waitFor({ timeout: scaled(15_000) });
  await context.close();
});

test('signed in: "Fork into my workspace" creates the hand-over todo in the user\'s project and opens it', { timeout: scaled(90_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  const { todoId } = seed.sharedTodo;
  await page.goto(`${h.origin}/t/${todoId}`);
  await page.getByText(ANSWER, { exact: false }).waitFor({ timeout: scaled(30_000) });
  const fork = footer(page).getByRole('button', { name: 'Fork into my workspace' });
  await fork.waitFor();
  await shot(page, 'shared-todo-signed-in-1280x800.png');
  await page.setViewportSize({ width: 800, height: 600 });
  await shot(page, 'shared-todo-signed-in-800x600.png');
  await page.setViewportSize({ width: 1280, height: 800 });

  await h.control('model.delay', { path: 'project.createTodo', ms: 400 });
  await fork.click();
  await footer(page).getByRole('button', { name: 'Forking…' }).waitFor();
  const created = await until(async () => {
    const dump = await h.control('model.dump');
    return dump.todos.find((t) => t.content.includes(`qlm-cli --inspect ${todoId} | qlm-handoff 'Continue this conversation.' | qlm-cli`));
  }, 'the fork was created');
  assert.equal(created.projectId, seed.projects.launch, "the user's last project");
  await page.waitForURL(`${h.origin}/t/${created.id}`, { timeout: scaled(30_000) });
  // The new todo is the user's own: its page has the composer and the header menu.
  await page.getByRole('button', { name: 'Todo actions' }).waitFor({ timeout: scaled(30_000) });
  assert.equal(await page.getByRole('contentinfo', { name: 'Read-only' }).count(), 0);
  await shot(page, 'shared-todo-forked-1280x800.png');
  await context.close();
});

test("signed in, no member: the shared page asks for nothing it is refused, logs no error, and shows the question's author", { timeout: scaled(90_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  await page.setViewportSize({ width: 1280, height: 800 });
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  await h.control('web.reset');
  const { todoId, projectId } = seed.sharedTodo;
  await page.goto(`${h.origin}/t/${todoId}`);
  await page.getByText(ANSWER, { exact: false }).waitFor({ timeout: scaled(30_000) });
  // The teammate's question: their initials, named for them.
  const question = page.getByRole('article', { name: 'Message from Tomas Teammate' });
  const avatar = question.getByRole('img', { name: 'Tomas Teammate' });
  await avatar.waitFor();
  assert.equal(await avatar.textContent(), 'TT');
  await shot(page, 'shared-todo-author-1280x800.png');
  // Everything the page loads after sign-in has been asked once the default key was.
  const calls = await until(async () => {
    const c = (await h.control('web.calls')).calls;
    return c.some((x) => x.path === 'apiKey.getDefault') && c.some((x) => x.path === 'comment.list') ? c : null;
  }, 'the page loaded');
  assert.deepEqual(calls.filter((c) => c.error).map((c) => `${c.path} ${c.error}`), []);
  assert.deepEqual(calls.filter((c) => c.input?.projectId === projectId).map((c) => c.path), []);
  assert.ok(!calls.some((c) => c.path === 'agentSettings.getGlobal'), "the viewer's agent defaults are not the shared page's");
  assert.deepEqual(errors.filter((e) => e.includes('Failed to load project')), []);
  await context.close();
});

test('a failed fork says so and leaves the shared page as it was', { timeout: scaled(90_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  await page.goto(`${h.origin}/t/${seed.sharedTodo.todoId}`);
  await h.control('model.fail', { path: 'project.createTodo', code: 'FORBIDDEN', message: 'Your plan allows no more todos' });
  await footer(page).getByRole('button', { name: 'Fork into my workspace' }).click();
  await page.getByText('Fork failed').first().waitFor({ timeout: scaled(15_000) });
  await page.getByText('Your plan allows no more todos').first().waitFor();
  assert.equal(new URL(page.url()).pathname, `/t/${seed.sharedTodo.todoId}`);
  await footer(page).getByRole('button', { name: 'Fork into my workspace' }).waitFor();
  await context.close();
});

test("the owner's page: a waiting message starts on demand, and the actions menu shares the todo by link", { timeout: scaled(90_000) }, async () => {
  const context = await h.browserContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: h.origin });
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  const todos = (await h.control('model.dump')).todos;
  const panel = page.getByRole('region', { name: 'Scheduled start' });

  // Scheduled for tomorrow: the panel names the time.
  const notes = todos.find((t) => t.content === 'Prepare the release notes for 1.0');
  await page.goto(`${h.origin}/t/${notes.id}`);
  await panel.getByText(/^Starts /).waitFor({ timeout: scaled(30_000) });
  await shot(page, 'scheduled-start-later-1280x800.png');

  const demo = todos.find((t) => t.content === 'Record a two-minute product demo');
  await page.goto(`${h.origin}/t/${demo.id}`);
  await panel.getByText('Waits for a manual start').waitFor({ timeout: scaled(30_000) });
  await panel.getByText('Record a two-minute product demo of the board and the todo page').waitFor();
  await shot(page, 'scheduled-start-1280x800.png');
  await page.setViewportSize({ width: 800, height: 600 });
  await panel.getByRole('button', { name: 'Start now' }).waitFor();
  await shot(page, 'scheduled-start-800x600.png');
  await page.setViewportSize({ width: 1280, height: 800 });

  await page.getByRole('button', { name: 'Todo actions' }).click();
  await page.getByRole('menuitem', { name: 'Share by link' }).waitFor();
  await shot(page, 'todo-actions-menu-1280x800.png');
  await page.getByRole('menuitem', { name: 'Share by link' }).click();
  await page.getByText('Shared by link').first().waitFor();
  await until(async () => (await h.control('model.dump')).todos.find((t) => t.id === demo.id).isPublic === true, 'the todo is shared');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `${h.api}/t/${demo.id}`);
  // The shared link opens for anyone: a fresh visitor reads it.
  const visitor = await (await h.browserContext()).newPage();
  await visitor.goto(`${h.origin}/t/${demo.id}`);
  await footer(visitor).getByText('Read-only shared view.').waitFor({ timeout: scaled(30_000) });
  await visitor.context().close();

  await panel.getByRole('button', { name: 'Start now' }).click();
  await until(async () => (await h.control('model.dump')).todos.find((t) => t.id === demo.id).status === 'TODO', 'the todo started');
  await until(async () => (await panel.count()) === 0, 'the panel went away');
  await context.close();
});

test('a todo of a project being claimed reads as a preview whose footer offers the claim', { timeout: scaled(90_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  await page.goto(`${h.origin}/claim/${seed.links.claimToken}`);
  const claim = page.getByRole('dialog', { name: 'Claim Starter: newsletter' });
  await claim.getByRole('button', { name: 'Not now' }).click();
  await claim.waitFor({ state: 'detached' });
  await page.getByRole('link', { name: 'Write the welcome e-mail' }).first().click();
  await footer(page).getByText('Read-only preview.').waitFor({ timeout: scaled(30_000) });
  assert.equal(await page.getByRole('button', { name: 'Todo actions' }).count(), 0);
  await shot(page, 'claim-preview-todo-1280x800.png');
  await footer(page).getByRole('button', { name: 'Claim this project to make it yours.' }).click();
  await claim.waitFor();
  await context.close();
});
