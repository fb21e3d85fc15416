// Helpers of the browser tests of the account pages: the payment provider's script served by the
// test (a scripted fake), a signed-in page with it, and what the stand-in was asked.
import { signInWithEmail } from './board.mjs';
import { fakeStripe } from '../src/testing/fakeStripe.js';
import { scaled } from './harness.mjs';

export const SEED_EMAIL = 'newcomer@quellmoth.test';
export const MATE_EMAIL = 'teammate@quellmoth.test';
export const PROVIDER_SCRIPT = 'https://js.stripe.com/**';

export const fakeProvider = (script) => (route) =>
  route.fulfill({ contentType: 'text/javascript', body: `window.Stripe = function () { return (${fakeStripe.toString()})(${JSON.stringify(script)}); };` });

// A page at the wide size, signed in as `email`, whose provider script is answered by `routeProvider`.
export async function signedInPage(h, routeProvider, email = SEED_EMAIL) {
  const context = await h.browserContext();
  await context.route(PROVIDER_SCRIPT, routeProvider);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signInWithEmail(h, page, email);
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  return { context, page };
}

export const rpcCalls = async (h, procedure) => (await h.control('web.calls')).calls.filter((c) => c.path === procedure);

export const toast = (page, text) => page.locator('[data-slot="toast"]', { hasText: text });
