// The real desktop application under Xvfb with its embedded web UI, against the stand-in
// backend: a start-up sign-in link signs the window in, the board's todos arrive over the
// realtime socket and a pushed status change reaches the screen, and "Connect PC" starts the
// real bridge agent, which enrols with the minted token and connects.
//
// The web UI hands the agent only "--host"; the application gives it the ports of the API
// address it was pointed at (the WebSocket on the API's port, the CLI RPC 10100 above it, as the
// stand-in listens by default), so the stand-in runs on free ports.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs, { writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { EXE, waitFor } from '../bridge/harness.js';
import { scaled } from '../slowdown.js';
import { findWindow, settledPixels, windowPixels, xdotool } from './desktop_window.mjs';
import { clickAt, floatingSpots } from './signed_in_app.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));
const { SEED_USER } = await import(path.join(here, '../../backend/model/seed.js'));

test('the embedded web UI signs in from a start-up link, gets the board over the realtime socket, and "Connect PC" starts the bridge', { timeout: scaled(150_000) }, async () => {
  const backend = await startBackend({ lifetime: 600 });
  const api = `http://127.0.0.1:${backend.port}`;
  const control = async (name, body = {}) => {
    const r = await fetch(`${api}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) });
    const out = await r.json();
    if (!r.ok) throw new Error(`${name}: ${out.error}`);
    return out;
  };
  let app;
  let log = '';
  try {
    const { token } = await control('web.oneTimeToken', { email: SEED_USER.email });
    // The update check reads the stand-in's feed, which offers nothing newer here.
    await control('updates.set', { available: false });
    app = spawn(EXE, ['--no-daemon', `quellmoth://auth/login?token=${token}`], {
      env: { ...process.env, QUELLMOTH_API_URL: api, QUELLMOTH_UPDATER_ENDPOINT: `${api}/latest/latest.json` },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    app.stdout.on('data', (d) => (log += d));
    app.stderr.on('data', (d) => (log += d));
    const exited = new Promise((r) => app.on('exit', (code) => r(code)));

    // Signed in: the sign-in gate loads the user's profile with the bearer token.
    const calls = async () => (await control('web.calls')).calls;
    const profileCall = async () => (await calls()).find((c) => c.path === 'user.profile');
    await waitFor(profileCall, 60_000, () => `the profile request\n${log}`);
    const profile = await profileCall();
    assert.ok(profile.bearer);
    assert.equal(JSON.parse(profile.clientContext).client, 'desktop');
    assert.equal((await control('bridge/info')).accepted, 0, '--no-daemon keeps the bridge stopped');
    // Signed in as a real user, the page asks the updater plugin, which reads the feed.
    const feedRead = async () => (await control('updates.requests')).requests.includes('/latest/latest.json');
    await waitFor(feedRead, 30_000, () => `the update feed read by the application\n${log}`);

    // The page opens the frontend socket with the same bearer token, is confirmed, and
    // subscribes the board's project.
    let tabs = [];
    const tab = async () => {
      tabs = (await control('frontend.tabs')).tabs;
      return tabs.find((t) => t.open && t.confirmed && t.projects.length > 0);
    };
    await waitFor(tab, 30_000, () => `a confirmed frontend socket with a project: ${JSON.stringify(tabs)}\n${log}`);
    const socket = await tab();
    assert.ok(socket.bearer, 'the socket authenticates with "&token="');
    assert.equal(socket.platform, 'desktop');
    const [projectId] = socket.projects;
    const subscribe = (await calls()).find((c) => c.path === 'project.subscribe' && c.input?.projectId === projectId);
    assert.equal(subscribe?.tabId, socket.tabId, 'the project is subscribed for the socket\'s tab');
    assert.ok(!log.includes(socket.bearer), 'the socket URL, with its token, is never logged');

    await waitFor(findWindow, 20_000, () => 'the main window');
    const win = findWindow();

    // A status change pushed over the socket repaints the window, and so does changing it back:
    // nothing else moves on a settled board, so any change of pixels is the page's answer.
    const { todos } = await control('model.dump');
    const todo = todos.find((t) => t.projectId === projectId && !['DONE', 'ARCHIVED', 'DELETED'].includes(t.status));
    assert.ok(todo, 'the board has an open todo');
    await settledPixels(win);
    if (process.env.QUELLMOTH_SCREENSHOT) writeFileSync(process.env.QUELLMOTH_SCREENSHOT, execFileSync('import', ['-window', 'root', 'png:-']));
    for (const status of ['DONE', todo.status]) {
      const before = await settledPixels(win);
      await control('model.setTodoStatus', { todoId: todo.id, status });
      await waitFor(() => !windowPixels(win).equals(before), 20_000, () => `the window showing ${todo.content} as ${status}\n${log}`);
    }
    // The user menu sits at the top bar's right end; its "Connect PC" is reached by typing its
    // first letters, as the menu's typeahead allows.
    const closed = await settledPixels(win);
    clickAt(floatingSpots(win).userMenu);
    await waitFor(() => !windowPixels(win).equals(closed), 10_000, () => 'the user menu drawn');
    await settledPixels(win);
    xdotool('type', '--delay', '50', 'Con');
    xdotool('key', 'Return');

    await waitFor(async () => (await calls()).some((c) => c.path === 'enroll.mint'), 20_000, () => `enroll.mint\n${log}`);
    await waitFor(async () => (await control('bridge/info')).accepted >= 1, 40_000, () => `the agent's connection\n${log}`);
    // The agent enrolled with the token the web UI minted for it.
    const minted = (await control('web.enrollTokens')).tokens.map((t) => t.token);
    assert.equal(minted.length, 1);
    assert.equal(backend.state.cli.tokens.get(minted[0])?.used, true);
    // The agent's lines go to a log of their own; the application's log keeps only the
    // supervisor's lines about it, so its own start-up lines are not pushed out.
    const logs = path.join(process.env.XDG_DATA_HOME || path.join(os.homedir(), '.local/share'), 'com.quellmoth.desktop/logs');
    const read = (name) => (fs.existsSync(path.join(logs, name)) ? fs.readFileSync(path.join(logs, name), 'utf8') : '');
    await waitFor(() => read('bridge.log').includes('bridge: '), 20_000, () => `the agent's lines in bridge.log\n${read('bridge.log')}`);
    assert.match(read('quellmoth.log'), /\[quellmoth_lib::bridge_proc\]\[INFO\] bridge daemon spawned/);
    assert.doesNotMatch(read('quellmoth.log'), /\] bridge: /);
    app.kill('SIGTERM');
    await Promise.race([exited, new Promise((r) => setTimeout(r, 10_000))]);
  } finally {
    if (app && app.exitCode === null) app.kill('SIGKILL');
    await backend.close();
  }
});
