// The project search against the stand-in: the request waits for a pause in typing, and the
// words searched for are marked in the results.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness } from './harness.mjs';
import { boardRow, signedInPage } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

// In the page: each unified search that left, and when by the page's clock.
function watchSearch() {
  window.__search = [];
  const fetchBefore = window.fetch;
  window.fetch = (input, init) => {
    const url = String(input instanceof Request ? input.url : input);
    if (url.includes('todo.searchUnified')) window.__search.push({ at: performance.now(), url: decodeURIComponent(url) });
    return fetchBefore(input, init);
  };
}

// The page's clock is held while the text is typed, so a slow machine's gaps between keystrokes
// cannot pass for pauses in typing.
test('the search goes out 400 ms after the last keystroke and marks the words it found', { timeout: scaled(90_000) }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  await page.evaluate(watchSearch);
  await page.getByRole('button', { name: 'Search this project' }).click();
  const field = page.getByRole('searchbox', { name: 'Search this project…' });
  await field.waitFor();
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60_000);
  await field.pressSequentially('hero IMAGES');
  const typed = await page.evaluate(() => performance.now());
  await page.clock.resume();
  const sent = () => page.evaluate(() => window.__search);
  const row = boardRow(page.getByRole('main'), 'Compress the hero images');
  await row.waitFor({ timeout: scaled(15_000) });
  await page.getByRole('heading', { name: 'Conversations · this project' }).waitFor();
  const requests = await sent();
  assert.equal(requests.length, 1, `one request for the whole text: ${requests.map((s) => s.url).join(', ')}`);
  assert.ok(requests[0].url.includes('hero IMAGES'), requests[0].url);
  assert.ok(requests[0].at - typed >= 400, `sent ${Math.round(requests[0].at - typed)} ms after the last keystroke`);
  // Both words are marked, whatever their case in the query.
  assert.deepEqual(await row.locator('mark').allInnerTexts(), ['hero', 'images']);
  assert.equal(await boardRow(page.getByRole('main'), 'Add a pricing table to the website').count(), 0);
  await shoot(page, 'board-search');
  await page.context().close();
});
