// The real desktop application under Xvfb, against the stand-in: a session the backend revokes
// brings the sign-in dialog back (the socket stops asking, the stored token is gone, so the next
// start asks for nothing of the user's), and the user menu's "Sign out" ends the session on the
// backend and closes the socket.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

import { EXE } from '../bridge/harness.js';
import { scaled } from '../slowdown.js';
import { settledPixels, windowGeometry, windowPixels, xdotool } from './desktop_window.mjs';
import { clickAt, floatingSpots, startSignedInApp, until } from './signed_in_app.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));
const { SEED_USER } = await import(path.join(here, '../../backend/model/seed.js'));

const sessionsOf = async (control) => (await control('web.sessions')).users.filter((u) => u === SEED_USER.email).length;
const tabOpen = async (control, tabId) => (await control('frontend.tabs')).tabs.some((t) => t.tabId === tabId && t.open);

// Typing the address and the code into the sign-in dialog as the user would signs in again,
// which only works when the dialog is what the window shows. The dialog is centred; its address
// field crosses the point 70 px below the window's middle with or without the notice line.
// Until the dialog is up the click and the keys find no field, so they are tried again.
async function signInAgain(control, win, log, before) {
  await until(() => !windowPixels(win).equals(before), 20_000, 'the window redrawn');
  const geo = windowGeometry(win);
  let code = null;
  // Tried for up to 90 s: on a loaded machine the dialog can take most of a minute to draw.
  for (const end = Date.now() + 90_000; !code && Date.now() < end; ) {
    xdotool('mousemove', '--sync', String(geo.X + Math.round(geo.WIDTH / 2)), String(geo.Y + Math.round(geo.HEIGHT / 2) + 70));
    xdotool('click', '1');
    xdotool('key', 'ctrl+a');
    xdotool('type', '--delay', '20', SEED_USER.email);
    xdotool('key', 'Return');
    code = await until(async () => (await control('web.otp', { email: SEED_USER.email })).code, 6_000, 'a code').catch(() => null);
  }
  if (process.env.QUELLMOTH_SCREENSHOTS) execFileSync('import', ['-window', win, path.join(process.env.QUELLMOTH_SCREENSHOTS, 'desktop-sign-in-again.png')]);
  assert.ok(code, `no code sent: the sign-in dialog never took the address\n${log()}`);
  await until(() => !windowPixels(win).equals(before), 10_000, 'the code field');
  xdotool('type', '--delay', '50', code);
  await until(async () => (await sessionsOf(control)) === 1, 20_000, `signed in again\n${log()}`);
}

test('desktop: "Sign out" in the user menu ends the session on the backend and closes the socket', { timeout: scaled(240_000) }, async () => {
  const backend = await startBackend({ port: 0, rpcPort: 0, lifetime: 600 });
  const api = `http://127.0.0.1:${backend.port}`;
  let app;
  try {
    app = await startSignedInApp(EXE, api);
    const { control, tab, win } = app;
    assert.equal(await sessionsOf(control), 1);
    const board = await settledPixels(win);
    // The user menu at the top bar's right end; "Sign out" is its last entry.
    clickAt(floatingSpots(win).userMenu);
    await until(() => !windowPixels(win).equals(board), 10_000, 'the user menu drawn');
    await settledPixels(win);
    xdotool('key', 'End');
    xdotool('key', 'Return');
    await until(async () => (await sessionsOf(control)) === 0, 20_000, `the session ended on the backend\n${app.log()}`);
    await until(async () => !(await tabOpen(control, tab.tabId)), 20_000, 'the socket closed');
    await signInAgain(control, win, app.log, board);
  } finally {
    await app?.stop();
    await backend.close();
  }
});

test('desktop: a revoked session brings back the sign-in dialog, through which the user signs in again', { timeout: scaled(240_000) }, async () => {
  const backend = await startBackend({ port: 0, rpcPort: 0, lifetime: 600 });
  const api = `http://127.0.0.1:${backend.port}`;
  let app;
  try {
    app = await startSignedInApp(EXE, api);
    const { control, tab, win } = app;
    const board = await settledPixels(win);
    await control('web.revoke', { email: SEED_USER.email });
    // The service drops the socket of the ended session; the page's reconnection is refused.
    await control('frontend.close', { code: 4001 });
    await signInAgain(control, win, app.log, board);
    await until(async () => (await control('frontend.tabs')).tabs.some((t) => t.tabId === tab.tabId && t.open && t.confirmed), 30_000, 'the socket back');
    assert.equal(await sessionsOf(control), 1);
  } finally {
    await app?.stop();
    await backend.close();
  }
});
