// A turn streaming into a todo's chat on a loaded page (Chromium's CPU slowed down): what has come
// so far reads as markdown while the turn still runs, not as its raw text until the end.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { signedInPage } from './board.mjs';

const shots = process.env.QUELLMOTH_SCREENSHOTS;
const SURVEY = 'Survey three competitors and summarise their pricing pages';

let h;
let surveyId;
before(async () => {
  h = await startHarness();
  await h.control('model.seed');
  surveyId = (await h.control('model.dump')).todos.find((t) => t.content === SURVEY).id;
});
after(async () => h?.close());

test('under load a streaming turn is drawn as markdown as it grows, and all of it once it ends', { timeout: scaled(180_000) }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  await page.goto(`${h.origin}/t/${surveyId}`);
  const chat = page.getByRole('log', { name: 'Chat' });
  await chat.waitFor({ timeout: scaled(20_000) });
  await until(async () => (await h.control('frontend.tabs')).tabs?.some((t) => t.todos?.includes(surveyId)), 'the page subscribed to the todo');
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 8 });

  // Every state the page draws of the turn, noted by the page itself as its DOM changes (a poll
  // from here misses states while the throttled page answers slowly): how many of its items show
  // as markdown, and how much of its text has arrived.
  await page.evaluate(() => {
    const log = document.querySelector('[role="log"]');
    window.__drawnStates = [];
    const note = () => {
      const live = [...document.querySelectorAll('[role="log"] article[aria-label="Agent message"]')].at(-1);
      const text = live?.textContent ?? '';
      const state = { drawn: live ? live.querySelectorAll('li strong').length : 0, arrived: text.split('priced').length - 1 };
      const last = window.__drawnStates.at(-1);
      if (!last || last.drawn !== state.drawn || last.arrived !== state.arrived) window.__drawnStates.push(state);
    };
    new MutationObserver(note).observe(log, { childList: true, subtree: true, characterData: true });
  });
  // The turn lasts a few seconds, longer on a slower machine: a throttled page on a busy one
  // drew only one state on the way while a turn of 2 s streamed.
  const streamed = h.control('chat.streamTurn', { todoId: surveyId, chunks: 150, chunk: '- a **priced** plan with `code`\n', everyMs: scaled(30) });
  let samples = [];
  let shot = false;
  for (let i = 0; i < 600; i++) {
    samples = await page.evaluate(() => window.__drawnStates);
    if (samples.some((x) => x.drawn >= 20) && shots && !shot) {
      shot = true;
      await page.screenshot({ path: path.join(shots, 'chat-streaming-1280x800.png') });
    }
    if (samples.at(-1)?.drawn === 150) break;
    await new Promise((r) => setTimeout(r, 40));
  }
  await streamed;
  const first = samples.findIndex((x) => x.drawn > 0);
  assert.ok(first >= 0, 'the turn was drawn as markdown');
  // Once drawn as markdown it never falls back to its raw text.
  const fellBack = samples.slice(first).filter((x) => x.drawn === 0);
  assert.equal(fellBack.length, 0, `samples showing the turn raw again: ${fellBack.length} of ${samples.length}`);
  // Drawn as it grows, not all at once at the end: two states on the way are growth, however
  // few turns a loaded machine leaves the page between the chunks.
  const partial = new Set(samples.filter((x) => x.drawn > 0 && x.drawn < 150).map((x) => x.drawn));
  assert.ok(partial.size >= 2, `partial markdown states seen: ${[...partial].join(', ')}`);

  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const message = chat.getByRole('article', { name: 'Agent message' }).last();
  await until(async () => (await message.locator('li strong').count()) === 150, 'every item drawn as markdown');
  assert.equal((await message.innerText()).includes('**'), false, 'no raw markdown left');
  await shoot(page, 'chat-streamed');
  await page.context().close();
});
