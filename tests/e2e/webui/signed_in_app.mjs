// The real application signed in to the stand-in through a start-up link, for the GUI tests and
// benches that drive it: started, waited for until its frontend socket is confirmed with the
// board's project, and its main window found.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { controller } from '../bridge/harness.js';
import { scaled } from '../slowdown.js';
import { findWindow, settledPixels, windowGeometry, xdotool } from './desktop_window.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { SEED_USER } = await import(path.join(here, '../../backend/model/seed.js'));

// `ms` is for a quiet machine; a busy one gets more (slowdown.js).
export async function until(check, ms, what) {
  ms = scaled(ms);
  const end = Date.now() + ms;
  for (;;) {
    const got = await check();
    if (got) return got;
    if (Date.now() > end) throw new Error(`no ${what} within ${ms} ms`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

// openbox on this display, ended after the test `t`: Xvfb alone has no window manager, so nothing
// would move, maximize or take the focus as on a user's desktop. A loaded machine can take many
// seconds to bring it up, so the bound is a minute. openbox now and then fails to open the display
// when another client connects at the same moment (here, the poll below: about 1 start in 25 with
// 8 displays busy), so an openbox that ended is started again, three times at most, and the last
// one's words are the failure.
const WM_STARTS = 3;

export async function startWindowManager(t) {
  let said = '';
  for (let start = 1; start <= WM_STARTS; start++) {
    const wm = spawn('openbox', ['--sm-disable'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    wm.stdout.on('data', (d) => (out += d));
    wm.stderr.on('data', (d) => (out += d));
    const closed = new Promise((r) => wm.on('close', r));
    t.after(() => wm.kill());
    const up = await until(async () => {
      if (wm.exitCode !== null || wm.signalCode !== null) return 'ended';
      try {
        xdotool('get_num_desktops');
        return 'up';
      } catch {
        return false;
      }
    }, 60_000, 'window manager');
    if (up === 'up') return;
    await closed;
    said = out;
  }
  throw new Error(`openbox ended ${WM_STARTS} times; it last said: ${said}`);
}

// `env` adds to the test's own environment (a test's desktop settings, for one).
export async function startSignedInApp(exe, api, env = {}) {
  const control = controller(api);
  const { token } = await control('web.oneTimeToken', { email: SEED_USER.email });
  let output = '';
  const app = spawn(exe, ['--no-daemon', `quellmoth://auth/login?token=${token}`], {
    env: { ...process.env, ...env, QUELLMOTH_API_URL: api },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  app.stdout.on('data', (d) => (output += d));
  app.stderr.on('data', (d) => (output += d));
  const exited = new Promise((r) => app.on('exit', (code) => r(code)));
  const log = () => output;
  const stop = async () => {
    if (app.exitCode !== null) return;
    app.kill('SIGTERM');
    await Promise.race([exited, new Promise((r) => setTimeout(r, 10_000))]);
    if (app.exitCode === null) app.kill('SIGKILL');
  };
  try {
    const tab = await until(
      async () => (await control('frontend.tabs')).tabs.find((t) => t.open && t.confirmed && t.projects.length > 0),
      60_000,
      'confirmed frontend socket with a project',
    );
    const win = await until(findWindow, 20_000, 'main window');
    return { app, control, log, stop, tab, win };
  } catch (e) {
    await stop();
    throw new Error(`${e.message}\n${output}`);
  }
}

// Where a user finds the floating layout's controls in the main window (a new user's layout):
// below the window's 32 px title strip, the top bar's right end holds the user menu ("Account
// menu") and, left of it, "Account", then the bell and the view options (their label is the
// window grid's, "Auto" for a new user); the board's prompt dock stands in the middle, 90 px above
// the window's foot; the board's second column starts with the "Unsorted" card, whose first row
// is a todo (so at the tests' 1200 px and at the bench's 1800 px alike).
export function floatingSpots(win) {
  const geo = windowGeometry(win);
  return {
    userMenu: [geo.X + geo.WIDTH - 90, geo.Y + 65],
    accountPages: [geo.X + geo.WIDTH - 213, geo.Y + 65],
    viewOptions: [geo.X + geo.WIDTH - 334, geo.Y + 65],
    composer: [geo.X + Math.round(geo.WIDTH / 2), geo.Y + geo.HEIGHT - 150],
    firstTodo: [geo.X + 500, geo.Y + 293],
  };
}

export function clickAt([x, y]) {
  xdotool('mousemove', '--sync', String(x), String(y));
  xdotool('click', '1');
}

// Opens the first todo of the board, whose page shows the todo's browser.
export async function openFirstTodo(win) {
  await settledPixels(win);
  clickAt(floatingSpots(win).firstTodo);
}
