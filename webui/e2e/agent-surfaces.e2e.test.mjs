// An agent's suggestion chips and block focus on the todo page, against the stand-in: the chips
// wait under the composer until the agent is idle, a picked chip starts and opens a todo of its
// own, and a focused block is highlighted and scrolled to the top of the chat, where the
// keyboard's next-block shortcut moves on from it. Screenshots go to QUELLMOTH_SCREENSHOTS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { signInWithEmail } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const SURVEY = 'Survey three competitors and summarise their pricing pages';

let h;
let page;
let survey;
before(async () => {
  h = await startHarness();
  page = await (await h.browserContext()).newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await h.control('model.seed');
  survey = (await h.control('model.dump')).todos.find((t) => t.content === SURVEY);
  await h.control('chat.addTurns', { todoId: survey.id, count: 8, size: 600 });
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  await page.goto(`${h.origin}/t/${survey.id}`);
  await chat().getByText('Answer 8.', { exact: false }).waitFor({ timeout: scaled(30_000) });
  await until(async () => (await h.control('frontend.tabs')).tabs?.some((t) => t.open && t.confirmed && t.todos?.includes(survey.id)), 'the page subscribed to the todo');
});
after(async () => h?.close());

const chat = () => page.getByRole('log', { name: 'Chat' });
const chips = () => page.getByRole('list', { name: 'Suggestions from the agent' });
const ok = async (functionName, args) => {
  const answer = await h.control('frontend.callAgent', { functionName, args, ms: 15_000 });
  assert.equal(answer.success, true, `${functionName}: ${answer.error}`);
  return answer.result;
};
const setStatus = (status) => h.control('model.setTodoStatus', { todoId: survey.id, status });

test('chips show under the composer only while the agent is idle; a picked chip starts its own todo', { timeout: scaled(120_000) }, async () => {
  const items = [
    { title: 'Draft the pricing summary', body: 'One paragraph per competitor, with the cheapest plan first.', priority: 'high' },
    { title: 'Compare free tiers' },
    { title: '' },
  ];
  await ok('surface_render', { surface: 'chat.prompt', target: survey.id, content: JSON.stringify({ items }) });
  // The survey's agent is still working: nothing shows until its turn ends.
  await page.getByRole('textbox', { name: 'Message' }).waitFor();
  assert.equal(await chips().count(), 0);
  await setStatus('READY');
  await chips().waitFor();
  assert.deepEqual(await chips().getByRole('button').allTextContents(), ['Draft the pricing summary', 'Compare free tiers']);
  const field = await page.getByRole('textbox', { name: 'Message' }).boundingBox();
  const list = await chips().boundingBox();
  assert.ok(list.y >= field.y + field.height, 'the chips sit under the chat input');
  await shoot(page, 'agent-chips');

  await setStatus('RUNNING');
  await chips().waitFor({ state: 'detached' });
  await setStatus('READY');
  await chips().waitFor();

  await chips().getByRole('button', { name: 'Draft the pricing summary' }).click();
  await page.waitForURL((url) => /\/t\/[0-9a-f-]{36}$/.test(url.pathname) && !url.pathname.endsWith(survey.id));
  const started = await until(async () => (await h.control('model.dump')).todos.find((t) => t.content.startsWith('Draft the pricing summary')), 'the new todo');
  assert.equal(started.content, 'Draft the pricing summary\n\nOne paragraph per competitor, with the cheapest plan first.');
  assert.equal(started.projectId, survey.projectId);
  assert.equal(started.agentSettingsId ?? null, survey.agentSettingsId ?? null);
  assert.notEqual(started.status, 'PAUSED', 'started at once');
  assert.match(page.url(), new RegExp(`/t/${started.id}$`));
  // The survey's chips belong to the survey.
  await chat().getByText('Draft the pricing summary', { exact: false }).first().waitFor();
  await setStatus('READY');
  await h.control('model.setTodoStatus', { todoId: started.id, status: 'READY' });
  await page.getByRole('textbox', { name: 'Message' }).waitFor();
  assert.equal(await chips().count(), 0);
});

test('a focused block is highlighted and scrolled to the top; Alt+S moves on to the next block', { timeout: scaled(90_000) }, async () => {
  await page.goto(`${h.origin}/t/${survey.id}`);
  await chat().getByText('Answer 8.', { exact: false }).waitFor({ timeout: scaled(30_000) });
  await until(async () => (await h.control('frontend.tabs')).tabs?.some((t) => t.open && t.confirmed && t.todos?.includes(survey.id)), 'the page subscribed again');
  const blockOf = (text) => page.locator('[id^="block-"]', { hasText: text }).first();
  const idOf = async (text) => (await blockOf(text).getAttribute('id')).slice('block-'.length);
  const offsetFromTop = (locator) =>
    locator.evaluate((el) => el.getBoundingClientRect().top - el.closest('[role="log"]').getBoundingClientRect().top);

  const second = await idOf('Answer 2.');
  await ok('control_set', { control: 'block.focus', target: second, value: second });
  await until(async () => (await blockOf('Answer 2.').getAttribute('data-focused')) !== null, 'the block is highlighted');
  await until(async () => Math.abs(await offsetFromTop(blockOf('Answer 2.'))) <= 16, 'the block is at the top of the chat');
  assert.deepEqual(await ok('control_get', { control: 'block.focus', target: second }), { value: second });
  await page.getByRole('button', { name: 'Scroll to bottom' }).waitFor();
  await shoot(page, 'agent-focused-block');

  // The user scrolls away; asking again for the same block brings it back.
  await page.getByRole('button', { name: 'Scroll to bottom' }).click();
  await until(async () => (await offsetFromTop(blockOf('Answer 2.'))) < -200, 'scrolled away');
  await ok('control_set', { control: 'block.focus', target: second, value: second });
  await until(async () => Math.abs(await offsetFromTop(blockOf('Answer 2.'))) <= 16, 'back at the block');

  await page.keyboard.press('Alt+S');
  await until(async () => (await blockOf('Answer 3.').getAttribute('data-focused')) !== null, 'the next block is focused');
  assert.equal(await blockOf('Answer 2.').getAttribute('data-focused'), null);
  await until(async () => Math.abs(await offsetFromTop(blockOf('Answer 3.'))) <= 16, 'the next block is at the top');
  await page.keyboard.press('Alt+W');
  await until(async () => (await blockOf('Answer 2.').getAttribute('data-focused')) !== null, 'back up one block');
});
