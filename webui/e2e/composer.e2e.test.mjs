// The composer against the stand-in, as the seeded user: a long paste becomes a text file that is
// uploaded, and a send the backend refuses leaves the draft and the attachments where they were.
// Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness, until } from './harness.mjs';
import { signedInPage, signInWithEmail } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

// A paste as the browser delivers it: a clipboard event carrying plain text.
const pasteText = (field, text) =>
  field.evaluate((el, t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    return el.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);

async function openNewTodo(page, size) {
  await page.setViewportSize(size);
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  await page.goto(`${h.origin}/new`);
  const field = page.getByRole('textbox', { name: 'Message' });
  await field.waitFor({ timeout: scaled(20_000) });
  return field;
}

test('a paste of 5,001 characters becomes an uploaded .txt attachment; 5,000 stay text', { timeout: scaled(120_000) }, async () => {
  await h.control('attachments.clear');
  const page = await (await h.browserContext()).newPage();
  const field = await openNewTodo(page, { width: 1280, height: 800 });
  assert.equal(await pasteText(field, 'x'.repeat(5001)), false, 'the long paste is cancelled');
  const chip = page.getByRole('button', { name: /^Remove Pasted Text .+\.txt$/ });
  await chip.waitFor({ timeout: scaled(20_000) });
  const [uploaded] = (await h.control('attachments.list')).attachments;
  assert.match(uploaded.originalName, /^Pasted Text .+\.txt$/);
  assert.deepEqual([uploaded.mimeType, uploaded.fileSize], ['text/plain', 5001]);
  assert.equal(await field.inputValue(), '');
  assert.equal(await pasteText(field, 'y'.repeat(5000)), true, 'a paste of 5,000 goes ahead');
  if (shots) await page.screenshot({ path: path.join(shots, 'composer-new-1280x800.png') });
});

test('a new todo the backend refuses keeps the draft and the attachments and shows the error', { timeout: scaled(120_000) }, async () => {
  await h.control('attachments.clear');
  const page = await (await h.browserContext()).newPage();
  const field = await openNewTodo(page, { width: 800, height: 600 });
  await page.locator('#file-upload-NO_ID').setInputFiles([{ name: 'brief.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4 brief') }]);
  await page.getByRole('button', { name: 'Remove brief.pdf' }).waitFor({ timeout: scaled(20_000) });
  await field.fill('Write the launch brief');
  const before = (await h.control('model.dump')).todos.length;
  await h.control('model.fail', { path: 'project.createTodo', code: 'FORBIDDEN', message: 'Usage limit reached' });
  await field.press('Enter');
  await page.getByRole('alert').filter({ hasText: 'Usage limit reached' }).waitFor();
  assert.equal(await field.inputValue(), 'Write the launch brief');
  await page.getByRole('button', { name: 'Remove brief.pdf' }).waitFor();
  assert.equal((await h.control('model.dump')).todos.length, before);
  if (shots) await page.screenshot({ path: path.join(shots, 'composer-new-error-800x600.png') });

  // Sent again, the todo is made with the attachment and opened.
  await page.getByRole('button', { name: 'Send' }).click();
  await until(async () => (await h.control('model.dump')).todos.find((t) => t.content === 'Write the launch brief'), 'created todo');
  const created = (await h.control('model.dump')).todos.find((t) => t.content === 'Write the launch brief');
  assert.deepEqual(created.attachments.map((a) => a.originalName), ['brief.pdf']);
  await until(() => page.url().includes(created.id), 'the new todo opened');
});

test('a message the backend refuses restores the draft and the attachments and posts nothing', { timeout: scaled(120_000) }, async () => {
  await h.control('attachments.clear');
  const { projects } = await h.control('model.seed');
  const todo = (await h.control('model.dump')).todos.find((t) => t.projectId === projects.launch && t.status === 'RUNNING') ?? (await h.control('model.dump')).todos.find((t) => t.projectId === projects.launch);
  const page = await signedInPage(h, SEED_EMAIL);
  await page.goto(`${h.origin}/t/${todo.id}`);
  const composer = page.locator('.todo-chat > .composer');
  const field = composer.getByRole('textbox', { name: 'Message' });
  await field.waitFor({ timeout: scaled(20_000) });
  await composer.locator(`[id="file-upload-${todo.id}"]`).setInputFiles([{ name: 'logs.txt', mimeType: 'text/plain', buffer: Buffer.from('line 1\nline 2\n') }]);
  await composer.getByRole('button', { name: 'Remove logs.txt' }).waitFor({ timeout: scaled(20_000) });
  await field.fill('Why did the deploy fail?');
  const messagesBefore = async () => (await h.control('web.calls')).calls.filter((c) => c.path === 'todo.addMessage').length;
  const before = await messagesBefore();
  await h.control('model.fail', { path: 'todo.addMessage', code: 'FORBIDDEN', message: 'You have used this week’s allowance' });
  await field.press('Enter');
  await composer.getByRole('alert').filter({ hasText: 'You have used this week’s allowance' }).waitFor();
  await page.getByText('Usage Limit Reached').first().waitFor();
  assert.equal(await field.inputValue(), 'Why did the deploy fail?');
  await composer.getByRole('button', { name: 'Remove logs.txt' }).waitFor();
  // One call, the refused one: no second message with the error text.
  assert.equal((await messagesBefore()) - before, 1);
  if (shots) await page.screenshot({ path: path.join(shots, 'composer-chat-error-1280x800.png') });

  await page.setViewportSize({ width: 800, height: 600 });
  await composer.getByRole('button', { name: 'Send' }).click();
  await until(async () => (await h.control('web.calls')).calls.some((c) => c.path === 'todo.addMessage' && c.input?.content === 'Why did the deploy fail?' && c.input.attachments?.length === 1) || null, 'the message sent');
  const sent = (await h.control('web.calls')).calls.filter((c) => c.path === 'todo.addMessage').at(-1).input;
  assert.equal(sent.attachments[0].originalName, 'logs.txt');
  assert.equal(sent.attachments[0].data, undefined);
  await until(async () => (await field.inputValue()) === '', 'the field cleared');
  assert.equal(await composer.getByRole('button', { name: 'Remove logs.txt' }).count(), 0);
  if (shots) await page.screenshot({ path: path.join(shots, 'composer-chat-800x600.png') });
});
