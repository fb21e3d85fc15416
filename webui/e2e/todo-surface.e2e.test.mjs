// The todo surface against the stand-in, as the seeded user meets it: a sent message shows its
// text beside its attachments (also one whose scheduled start has come), a prompt link and a
// shared prompt land in the new-todo composer and make the todo, and the brand agent's todo
// shows the project's brand in the side panel's place. Screenshots go to QUELLMOTH_SCREENSHOTS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness, until } from './harness.mjs';
import { signInWithEmail } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

async function signedInPage(size) {
  const page = await (await h.browserContext()).newPage();
  await page.setViewportSize(size);
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  return page;
}

// The page's own RPC call, with its session cookie.
const rpc = (page, procedure, input) =>
  page.evaluate(
    async ({ api, procedure, input }) => {
      const r = await fetch(`${api}/trpc/cookie/${procedure}?batch=1`, { method: 'POST', credentials: 'include', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ 0: input }) });
      return { status: r.status, body: await r.json() };
    },
    { api: h.api, procedure, input },
  );

const userMessage = (page, text) => page.getByRole('log', { name: 'Chat' }).getByRole('article', { name: 'Your message' }).filter({ hasText: text });

test('a message sent with an attachment shows its text beside the attachment, also once its scheduled start has come', { timeout: scaled(120_000) }, async () => {
  const { projects } = await h.control('model.seed');
  const page = await signedInPage({ width: 1280, height: 800 });
  await page.goto(`${h.origin}/new`);
  const field = page.getByRole('textbox', { name: 'Message' });
  await field.waitFor({ timeout: scaled(20_000) });
  await page.locator('#file-upload-NO_ID').setInputFiles([{ name: 'q3 report.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4 q3') }]);
  await page.getByRole('button', { name: 'Remove q3 report.pdf' }).waitFor({ timeout: scaled(20_000) });
  await field.fill('Summarise the attached report in five bullets');
  await field.press('Enter');
  const sent = userMessage(page, 'Summarise the attached report in five bullets');
  await sent.waitFor({ timeout: scaled(20_000) });
  assert.equal(await sent.getByRole('list', { name: 'Attachments' }).textContent(), 'q3 report.pdf');
  if (shots) await page.screenshot({ path: path.join(shots, 'chat-attachment-1280x800.png') });

  // A todo scheduled a moment ahead, started by the service when its time came.
  const at = Date.now() + 500;
  const record = { id: crypto.randomUUID(), uri: 'quellmoth:attachment/x', originalName: 'brief.docx', mimeType: 'application/msword', fileSize: 5, createdAt: at, modifiedAt: at, status: 'NONE' };
  const todoId = crypto.randomUUID();
  const made = await rpc(page, 'project.createTodo', { projectId: projects.launch, todoId, content: 'Turn the brief into a launch checklist', scheduledTimestamp: at, attachments: [record] });
  assert.equal(made.status, 200);
  await until(() => Date.now() > at + 50, 'the scheduled time');
  await h.control('model.setTodoStatus', { todoId, status: 'RUNNING' });
  await page.setViewportSize({ width: 800, height: 600 });
  await page.goto(`${h.origin}/t/${todoId}`);
  const started = userMessage(page, 'Turn the brief into a launch checklist');
  await started.waitFor({ timeout: scaled(20_000) });
  assert.equal(await started.getByRole('list', { name: 'Attachments' }).textContent(), 'brief.docx');
  if (shots) await page.screenshot({ path: path.join(shots, 'chat-attachment-800x600.png') });
  await page.context().close();
});

test('a prompt link and a shared prompt land in the new-todo composer; sending makes the todo', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage({ width: 1280, height: 800 });
  const prompt = 'Fix this failed terminal run on device "nova-laptop": Install gh';
  await page.goto(`${h.origin}/new?prompt=${encodeURIComponent(prompt)}&animate=0`);
  const field = page.getByRole('textbox', { name: 'Message' });
  await until(async () => (await field.inputValue()) === prompt, 'the prefilled prompt');
  if (shots) await page.screenshot({ path: path.join(shots, 'new-todo-prefill-1280x800.png') });
  await field.press('Enter');
  const created = await until(async () => (await h.control('model.dump')).todos.find((t) => t.content === prompt), 'the created todo');
  await until(() => page.url().includes(created.id), 'the new todo opened');
  await userMessage(page, prompt).waitFor({ timeout: scaled(20_000) });

  // The shared prompt is typed in (animated), then the field is the user's again.
  const { id } = await h.control('model.addShare', { text: 'Find five podcasts about indie software and draft a pitch for each one' });
  await page.setViewportSize({ width: 800, height: 600 });
  await page.goto(`${h.origin}/share/${id}`);
  await until(async () => (await field.inputValue()) === 'Find five podcasts about indie software and draft a pitch for each one', 'the shared prompt');
  await until(async () => !(await field.evaluate((el) => el.readOnly)), 'the field editable');
  if (shots) await page.screenshot({ path: path.join(shots, 'new-todo-share-800x600.png') });
  await page.context().close();
});

test('the brand agent’s todo shows the project’s brand where the side panel would be', { timeout: scaled(120_000) }, async () => {
  const { projects } = await h.control('model.seed');
  const { todoId } = await h.control('chat.brandTodo', { projectId: projects.launch });
  const page = await signedInPage({ width: 1280, height: 800 });
  await page.goto(`${h.origin}/t/${todoId}`);
  const brand = page.getByRole('region', { name: 'Brand' });
  await brand.getByText('Plain and warm; short sentences; no hype.').waitFor({ timeout: scaled(20_000) });
  assert.equal(await brand.getByText('Launch plan').count(), 1);
  assert.equal(await page.getByRole('button', { name: 'Open side panel' }).count(), 0);
  if (shots) await page.screenshot({ path: path.join(shots, 'brand-todo-1280x800.png') });
  await page.setViewportSize({ width: 800, height: 600 });
  await brand.getByText('Plain and warm; short sentences; no hype.').waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'brand-todo-800x600.png') });
  await page.goto(`${h.origin}/brand`);
  await page.getByRole('region', { name: 'Brand' }).getByText('Plain and warm; short sentences; no hype.').waitFor({ timeout: scaled(20_000) });
  if (shots) await page.screenshot({ path: path.join(shots, 'brand-page-800x600.png') });
  // Its settings are the Context tab, where this browser's folders are listed too.
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.getByRole('button', { name: 'Brand settings' }).click();
  const settings = page.getByRole('dialog', { name: 'Settings' });
  await settings.getByText('No folders of this browser yet.', { exact: false }).waitFor({ timeout: scaled(20_000) });
  if (shots) await page.screenshot({ path: path.join(shots, 'settings-context-1280x800.png') });
  await page.context().close();
});
