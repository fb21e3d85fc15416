// The project search against the stand-in: the request waits for a pause in typing, and the
// words searched for are marked in the results.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness, shoot } from './harness.mjs';
import { boardRow, signedInPage } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

// In the page: when the search field last changed, and when each unified search left.
function watchSearch() {
  window.__search = { typed: 0, sent: [] };
  document.addEventListener('input', (e) => {
    if (e.target?.getAttribute?.('aria-label') === 'Search this project…') window.__search.typed = performance.now();
  }, true);
  const fetchBefore = window.fetch;
  window.fetch = (input, init) => {
    const url = String(input instanceof Request ? input.url : input);
    if (url.includes('todo.searchUnified')) window.__search.sent.push({ at: performance.now(), url: decodeURIComponent(url) });
    return fetchBefore(input, init);
  };
}

test('the search goes out 400 ms after the last keystroke and marks the words it found', { timeout: 90_000 }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  await page.evaluate(watchSearch);
  await page.getByRole('button', { name: 'Search this project' }).click();
  const field = page.getByRole('searchbox', { name: 'Search this project…' });
  await field.pressSequentially('hero IMAGES', { delay: 30 });
  const row = boardRow(page.getByRole('main'), 'Compress the hero images');
  await row.waitFor({ timeout: 15_000 });
  await page.getByRole('heading', { name: 'Conversations · this project' }).waitFor();
  const { typed, sent } = await page.evaluate(() => window.__search);
  const full = sent.filter((s) => s.url.includes('hero IMAGES'));
  assert.equal(full.length, 1, 'one request for the whole text');
  assert.ok(full[0].at - typed >= 400, `sent ${Math.round(full[0].at - typed)} ms after the last keystroke`);
  // Nothing went out for the text while it was being typed faster than the pause.
  assert.ok(sent.every((s) => s.url.includes('hero IMAGES')), `requests: ${sent.map((s) => s.url).join(', ')}`);
  // Both words are marked, whatever their case in the query.
  assert.deepEqual(await row.locator('mark').allInnerTexts(), ['hero', 'images']);
  assert.equal(await boardRow(page.getByRole('main'), 'Add a pricing table to the website').count(), 0);
  await shoot(page, 'board-search');
  await page.context().close();
});
