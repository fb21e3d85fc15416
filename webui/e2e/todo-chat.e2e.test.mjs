// The todo page's composer and layout against the stand-in, as the seeded user meets them: a
// message sent while offline stays in the field with an error and a retry and survives a reload;
// an "@command" whose machine does not answer shows its progress and can be cancelled without
// losing what was typed; the board's composer keeps its text and files while a todo is open; a
// phone-sized window shows the todo itself. Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { boardRow, signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const SURVEY = 'Survey three competitors and summarise their pricing pages';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
let surveyId;
before(async () => {
  h = await startHarness();
  await h.control('model.seed');
  surveyId = (await h.control('model.dump')).todos.find((t) => t.content === SURVEY).id;
});
after(async () => h?.close());

const addMessageCalls = async () => (await h.control('web.calls')).calls.filter((c) => c.path === 'todo.addMessage');
const chatComposer = (page) => page.locator('.todo-chat > .composer');

async function openSurvey(page) {
  await page.goto(`${h.origin}/t/${surveyId}`);
  const field = chatComposer(page).getByRole('textbox', { name: 'Message' });
  await field.waitFor({ timeout: scaled(20_000) });
  return field;
}

test('offline, a message stays in the field with an error and a retry, survives a reload, and goes once back online', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  const field = await openSurvey(page);
  const before = (await addMessageCalls()).length;
  await field.fill('Compare the annual plans too');
  await page.context().setOffline(true);
  await field.press('Enter');
  const alert = chatComposer(page).getByRole('alert');
  await alert.filter({ hasText: 'You are offline: the message was not sent.' }).waitFor();
  await alert.getByRole('button', { name: 'Retry' }).waitFor();
  assert.equal(await field.inputValue(), 'Compare the annual plans too');
  assert.equal(await chatComposer(page).getByRole('button', { name: 'Send' }).isEnabled(), true, 'nothing is left "Sending…"');
  if (shots) await page.screenshot({ path: path.join(shots, 'composer-offline-1280x800.png') });

  // The window closes (here: reloads) right away; the draft was written as the page went.
  await page.context().setOffline(false);
  await page.reload();
  const again = chatComposer(page).getByRole('textbox', { name: 'Message' });
  await again.waitFor({ timeout: scaled(20_000) });
  assert.equal(await again.inputValue(), 'Compare the annual plans too');
  assert.equal((await addMessageCalls()).length, before, 'nothing reached the backend while offline');

  await chatComposer(page).getByRole('button', { name: 'Send' }).click();
  await until(async () => (await addMessageCalls()).some((c) => c.input?.content === 'Compare the annual plans too') || null, 'the message sent');
  await until(async () => (await again.inputValue()) === '', 'the field emptied once the backend had it');
  await page.getByRole('log', { name: 'Chat' }).getByText('Compare the annual plans too').first().waitFor();
  await page.close();
});

test('an "@command" on a machine that does not answer shows its progress; Cancel keeps the text and what was typed meanwhile', { timeout: scaled(120_000) }, async () => {
  // No machine is scripted: the agent's machine never answers the command list.
  const page = await signedInPage(h, SEED_EMAIL);
  const field = await openSurvey(page);
  const before = (await addMessageCalls()).length;
  await field.fill('@deploy staging');
  await field.press('Enter');
  const progress = chatComposer(page).getByRole('status').filter({ hasText: "Reading @deploy from the agent's machine…" });
  await progress.waitFor();
  await field.press('End');
  await field.pressSequentially(' and then eu');
  if (shots) await page.screenshot({ path: path.join(shots, 'composer-expanding-1280x800.png') });
  await progress.getByRole('button', { name: 'Cancel' }).click();
  await progress.waitFor({ state: 'detached' });
  assert.equal(await field.inputValue(), '@deploy staging and then eu');
  assert.equal(await chatComposer(page).getByRole('alert').count(), 0, 'a cancel is no error');
  assert.equal((await addMessageCalls()).length, before);
  await page.close();
});

test('the board composer keeps its text and attachment while a todo is open', { timeout: scaled(120_000) }, async () => {
  await h.control('attachments.clear');
  const page = await signedInPage(h, SEED_EMAIL);
  const dock = page.locator('.composer[data-variant="cta"]');
  const field = dock.getByRole('textbox', { name: 'Message' });
  await field.waitFor({ timeout: scaled(20_000) });
  await dock.locator('input[type="file"]').setInputFiles([{ name: 'näive “quote”.txt', mimeType: 'text/plain', buffer: Buffer.from('notes') }]);
  await dock.getByRole('button', { name: 'Remove näive “quote”.txt' }).waitFor({ timeout: scaled(20_000) });
  await field.fill('A todo for later');
  await boardRow(page, SURVEY).getByText(SURVEY).first().click();
  await page.getByRole('button', { name: 'Back to board' }).waitFor({ timeout: scaled(20_000) });
  await page.getByRole('button', { name: 'Back to board' }).click();
  await field.waitFor({ timeout: scaled(20_000) });
  assert.equal(await field.inputValue(), 'A todo for later');
  await dock.getByRole('button', { name: 'Remove näive “quote”.txt' }).waitFor();
  const [kept] = (await h.control('attachments.list')).attachments;
  assert.equal(kept.originalName, 'näive “quote”.txt', 'the stand-in keeps the name exactly');
  await page.close();
});

test('a window 640 px wide shows the todo page over the board in its narrow layout, and Back returns to the board', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  await page.setViewportSize({ width: 640, height: 800 });
  await openSurvey(page);
  const todo = page.getByRole('dialog', { name: 'Todo' });
  await todo.getByRole('log', { name: 'Chat' }).waitFor();
  assert.equal(await todo.locator('.todo-page').getAttribute('data-layout'), 'narrow');
  await todo.getByRole('button', { name: 'Open side panel' }).waitFor();
  const box = await todo.boundingBox();
  assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, 640, 800], 'the todo fills the screen');
  if (shots) await page.screenshot({ path: path.join(shots, 'todo-page-phone-640x800.png') });
  await todo.getByRole('button', { name: 'Back to board' }).click();
  await todo.waitFor({ state: 'detached' });
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor();
  await page.close();
});

// The page's own RPC call, with its session cookie.
const rpc = (page, procedure, input) =>
  page.evaluate(
    async ({ api, procedure, input }) => {
      const r = await fetch(`${api}/trpc/cookie/${procedure}?batch=1`, { method: 'POST', credentials: 'include', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ 0: input }) });
      return { status: r.status, body: await r.json() };
    },
    { api: h.api, procedure, input },
  );

test('a refused rename rolls back with its error; a waiting message written into shows its new text at once', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  await openSurvey(page);
  const title = page.getByRole('textbox', { name: 'Todo title' });
  await h.control('model.fail', { path: 'todo.update', code: 'FORBIDDEN', message: 'Only the owner may rename this todo' });
  await title.fill('Pricing survey');
  await title.press('Enter');
  await page.getByRole('alert').filter({ hasText: 'Rename failed: Only the owner may rename this todo' }).waitFor();
  await until(async () => (await title.inputValue()) === SURVEY, 'the old title back');
  if (shots) await page.screenshot({ path: path.join(shots, 'todo-rename-refused-1280x800.png') });
  await title.fill('Pricing survey');
  await title.press('Enter');
  await until(async () => (await h.control('model.dump')).todos.find((t) => t.id === surveyId)?.content === 'Pricing survey' || null, 'the rename saved');
  assert.equal(await page.getByRole('alert').filter({ hasText: 'Rename failed' }).count(), 0);
  assert.equal(await title.inputValue(), 'Pricing survey');

  // A todo waiting for a manual start: what the user writes into it is what the chat shows.
  const { projects } = await h.control('model.seed');
  const todoId = crypto.randomUUID();
  const made = await rpc(page, 'project.createTodo', { projectId: projects.launch, todoId, content: 'Draft the launch post', scheduledTimestamp: 8_640_000_000_000_000, attachments: [] });
  assert.equal(made.status, 200);
  await page.goto(`${h.origin}/t/${todoId}`);
  const field = chatComposer(page).getByRole('textbox', { name: 'Message' });
  await field.waitFor({ timeout: scaled(20_000) });
  await until(async () => (await field.getAttribute('placeholder')) === 'Write your TODO - will require manual start...', 'the waiting state');
  await field.fill('Draft the launch post for the blog and the newsletter');
  await field.press('Enter');
  await page.getByRole('log', { name: 'Chat' }).getByText('Draft the launch post for the blog and the newsletter').waitFor({ timeout: scaled(10_000) });
  await until(async () => (await field.inputValue()) === '', 'the field emptied');
  await page.close();
});

test('a terminal on the agent\'s device opens in the side panel with the keyboard, greets with the machine\'s name; a typed line runs there', { timeout: scaled(120_000) }, async () => {
  // Before any machine is scripted: an unscripted device answers with the reply set here.
  await h.control('device.execReply', { exitCode: 0, stdout: 'hello from the machine\n' });
  const { devices, todos: before } = await h.control('model.dump');
  const page = await signedInPage(h, SEED_EMAIL);
  await openSurvey(page);
  await page.getByRole('button', { name: 'Todo actions' }).click();
  const item = page.getByRole('menuitem', { name: /^Open terminal on / });
  const machine = (await item.textContent()).replace('Open terminal on ', '');
  assert.ok(devices.some((d) => d.name === machine), `the menu names a device: ${machine}`);
  await item.click();
  const terminal = page.getByRole('region', { name: 'Terminal' });
  await terminal.locator('.xterm').waitFor();
  await page.getByRole('button', { name: /^Terminal/ }).waitFor();
  await terminal.locator('.xterm-rows').getByText(`Connected to ${machine}`).waitFor();
  // No click into the terminal: what the user types right away is its command line, not keys
  // for the menu button or the page (which reopened the menu and created a todo "cd /tmp").
  await page.keyboard.type('echo hi');
  await page.keyboard.press('Enter');
  await terminal.locator('.xterm-rows').getByText('hello from the machine').waitFor({ timeout: scaled(20_000) });
  const execs = (await h.control('edge.scriptCalls')).calls.filter((c) => c.kind === 'exec');
  assert.match(execs.at(-1).cmd, /cd -- '[^']+' && echo hi$/);
  assert.equal(await page.getByRole('menu', { name: 'Todo actions' }).count(), 0, 'the menu stayed closed');
  assert.equal((await h.control('model.dump')).todos.length, before.length, 'no todo was made of the typed line');
  await shoot(page, 'todo-terminal');

  // In the small window each of the panel's tabs still reads whole inside the panel; the expand
  // button gives its label's room to them and keeps its name and tooltip.
  await page.setViewportSize({ width: 800, height: 600 });
  const views = page.getByRole('navigation', { name: 'Side panel views' });
  const cut = () =>
    views.evaluate((nav) => {
      const box = nav.getBoundingClientRect();
      return [...nav.querySelectorAll('.panel-tab-label, .browser-tab-label')]
        .filter((l) => {
          const r = l.getBoundingClientRect();
          return l.scrollWidth > l.clientWidth + 1 || r.width === 0 || r.left < box.left || r.right > box.right;
        })
        .map((l) => l.textContent);
    });
  for (const name of [/^Changes/, 'Browser', 'Terminal']) await views.getByRole('button', { name, exact: true }).waitFor();
  await until(async () => (await cut()).length === 0 || null, 'every tab read whole');
  assert.equal(await views.getByRole('button', { name: 'Expand panel' }).getAttribute('title'), 'Expand panel');
  await page.setViewportSize({ width: 1280, height: 800 });

  // Chosen again while shown (the keyboard elsewhere meanwhile), it takes the keyboard again.
  await chatComposer(page).getByRole('textbox', { name: 'Message' }).click();
  await page.getByRole('button', { name: 'Todo actions' }).click();
  await page.getByRole('menuitem', { name: /^Open terminal on / }).click();
  await until(async () => (await page.evaluate(() => document.activeElement?.closest('.terminal-view') !== null)) || null, 'the terminal focused again');
  await page.close();
});

test('a sub-todo launched while the page is open appears and brings up the list; Refresh from disk reads on the agent\'s machine', { timeout: scaled(120_000) }, async () => {
  const { projects } = await h.control('model.seed');
  const { devices, edges } = await h.control('model.dump');
  const fresh = '# Pricing\n\n- Acme: $12 per seat\n- Globex: $9 per seat\n- Initech: $15 per seat\n';
  for (const m of [...devices, ...edges]) await h.control('edge.script', { machineId: m.id, files: { 'notes/pricing.md': fresh } });
  const page = await signedInPage(h, SEED_EMAIL);
  await openSurvey(page);
  await until(async () => (await h.control('frontend.tabs')).tabs?.some((t) => t.todos?.includes(surveyId)), 'the page subscribed to the todo');

  await page.getByRole('button', { name: 'Open side panel' }).click();
  const changes = page.getByRole('region', { name: 'Changes' });
  await changes.getByRole('button', { name: /notes\/pricing\.md\s*\+3\s*−0/ }).waitFor();
  await changes.getByRole('button', { name: 'Refresh from disk' }).click();
  await changes.getByRole('button', { name: /notes\/pricing\.md\s*\+4\s*−0/ }).waitFor();
  const reads = (await h.control('edge.scriptCalls')).calls.filter((c) => c.kind === 'file_chunk');
  assert.ok(reads.length >= 1 && reads.every((c) => c.path === 'notes/pricing.md'));
  await page.getByRole('button', { name: 'Hide side panel' }).click();

  const childId = crypto.randomUUID();
  const made = await rpc(page, 'project.createTodo', { projectId: projects.launch, todoId: childId, content: 'Check the Initech pricing page', parentTodoId: surveyId, attachments: [] });
  assert.equal(made.status, 200);
  const list = page.getByRole('region', { name: 'Sub-todos' });
  await list.getByRole('button', { name: /Check the Initech pricing page/ }).waitFor({ timeout: scaled(20_000) });
  // The child is new (status TODO), so the tab counts it.
  await page.getByRole('button', { name: /^Sub-todos\s*1$/ }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'todo-page-subtodos-1280x800.png') });
  await page.close();
});

test('agent text is markdown: a web link opens outside, a javascript: link is no link, raw HTML is dropped, code copies', { timeout: scaled(120_000) }, async () => {
  const context = await h.browserContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  const { signInWithEmail } = await import('./board.mjs');
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  await openSurvey(page);
  await until(async () => (await h.control('frontend.tabs')).tabs?.some((t) => t.todos?.includes(surveyId)), 'the page subscribed to the todo');
  const text = [
    '## Pricing found',
    '',
    'Read [the Acme page](https://acme.example/pricing) or [this](javascript:window.hacked=1).',
    '',
    '<img src="x" onerror="window.hacked=2"><script>window.hacked=3</script>',
    '',
    '| plan | price |',
    '| --- | --- |',
    '| Team | $12 |',
    '',
    '```sh',
    'curl -s https://acme.example/pricing | wc -c',
    '```',
    '',
  ].join('\n');
  await h.control('chat.streamTurn', { todoId: surveyId, chunks: 1, chunk: text, everyMs: 0 });
  const chat = page.getByRole('log', { name: 'Chat' });
  await chat.getByRole('heading', { name: 'Pricing found' }).waitFor({ timeout: scaled(20_000) });
  await chat.getByRole('table').waitFor();
  assert.equal(await chat.getByRole('link', { name: 'this' }).count(), 0);
  await chat.getByText('this', { exact: true }).click();
  assert.equal(await page.evaluate(() => window.hacked), undefined);
  // The outside page is answered here: the test reaches no network.
  await context.route('https://acme.example/**', (r) => r.fulfill({ status: 200, contentType: 'text/html', body: '<title>Acme pricing</title>' }));
  const popup = page.waitForEvent('popup');
  await chat.getByRole('link', { name: 'the Acme page' }).click();
  const opened = await popup;
  await opened.waitForLoadState();
  assert.equal(opened.url(), 'https://acme.example/pricing');
  await opened.close();
  await chat.getByRole('button', { name: 'Copy code' }).last().click();
  await page.getByText('Code copied to clipboard.').first().waitFor();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'curl -s https://acme.example/pricing | wc -c');
  if (shots) await page.screenshot({ path: path.join(shots, 'chat-markdown-1280x800.png') });
  await context.close();
});
