// The floating windows of the real desktop application (under Xvfb with a window manager, signed
// in to the stand-in), driven as an agent drives them through the backend: hostile todo targets
// reach nothing, windows opened without a title are named after their todo in the description
// and in the window title ("(2) …"), each todo window holds the todo's live chat, a connect and a
// stream window hold the sign-in on the named device, and a full pinned grid keeps its preset.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { clickAt, floatingSpots, startSignedInApp, startWindowManager, until } from '../webui/signed_in_app.mjs';
import { settledPixels, xdotool } from '../webui/desktop_window.mjs';
import { EXE, controller } from '../bridge/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));

// Arguments that became addresses, paths or ids before they were checked as todo ids.
const HOSTILE_TARGETS = ['../../billing', '../../?agent=open', '/billing', '00000000-0000-4000-8000-000000000001/../../billing', '%2e%2e%2fbilling', 'javascript:alert(1)', ''];

test('windows an agent opens in the desktop application: titles, contents, the pinned grid, hostile targets', { timeout: 240_000 }, async (t) => {
  await startWindowManager(t);
  const backend = await startBackend({ lifetime: 240 });
  t.after(() => backend.close());
  const api = `http://127.0.0.1:${backend.port}`;
  const control = controller(api);
  const { ids } = await control('board.addTodos', { count: 3, prefix: 'Plan the launch', status: 'RUNNING' });
  const { device } = await control('devices.add', { name: 'Studio PC' });
  await control('devices.setTools', { deviceId: device.id, tools: { gh: { installed: true, authenticated: false } } });

  const app = await startSignedInApp(EXE, api);
  t.after(() => app.stop());
  await settledPixels(app.win);
  const call = async (functionName, args) => control('frontend.callAgent', { functionName, args, ms: 30_000 });
  const ui = async (method, params = {}) => {
    const answer = await call('ui_call', { method, params });
    return answer;
  };
  const describe = async () => {
    const answer = await ui('ui.describe');
    assert.equal(answer.success, true, answer.error);
    return answer.result;
  };
  const calls = async () => (await control('web.calls')).calls;
  const titleOf = () => xdotool('getwindowname', app.win);

  // --- Hostile targets of todo.open are refused and open nothing.
  for (const target of HOSTILE_TARGETS) {
    const answer = await call('control_set', { control: 'todo.open', target, value: true });
    assert.equal(answer.success, false, `refused: ${JSON.stringify(target)}`);
  }
  await settledPixels(app.win);
  const afterHostile = await describe();
  assert.equal(afterHostile.surfaces.filter((s) => s.kind === 'overlay').length, 0, 'no overlay opened');
  assert.ok(!(await calls()).some((c) => c.path === 'billing.getInvoices'), 'the billing page never opened');

  // --- Two todo windows opened by reference alone: named after their todos, counted in the title.
  for (const id of ids.slice(0, 2)) {
    const answer = await ui('surface.open', { kind: 'window', ref: id });
    assert.equal(answer.success, true, `${answer.error}\n${app.log()}`);
  }
  const windows = async () => (await describe()).surfaces.filter((s) => s.kind === 'window');
  // Named once the todos are known (the windows load them when they were not in the cache).
  const named = JSON.stringify([
    [ids[0], 'Plan the launch 1'],
    [ids[1], 'Plan the launch 2'],
  ]);
  let seen = null;
  await until(async () => (seen = JSON.stringify((await windows()).map((w) => [w.id, w.title]))) === named, 20_000, `windows named after their todos, not ${seen}`);
  await until(() => titleOf() === '(2) Plan the launch 1 - Quellmoth', 20_000, `the window title "(2) …", not "${titleOf()}"`);
  // Each window holds the todo's own page: its chat follows the todo live.
  await until(
    async () => {
      const tab = (await control('frontend.tabs')).tabs.find((x) => x.open && x.confirmed);
      return ids.slice(0, 2).every((id) => tab?.todos.includes(id));
    },
    30_000,
    `both todos subscribed by the windows' chats\n${app.log()}`,
  );

  // --- A pinned 2×1 grid, full with the two, chosen as a user does: the top bar's view options,
  // the grid's third choice (after "New todo popup", "Free" and "Auto"). A third todo window is
  // then refused; a choice that did not land is tried again, a bounded number of times.
  const refusedThird = async () => {
    const answer = await ui('surface.open', { kind: 'window', ref: ids[2] });
    if (answer.success) assert.equal((await ui('surface.close', { kind: 'window', id: ids[2] })).success, true);
    else assert.equal(answer.error, 'no free window slot in the current grid');
    return !answer.success;
  };
  for (let attempt = 1; ; attempt++) {
    clickAt(floatingSpots(app.win).viewOptions);
    await settledPixels(app.win);
    xdotool('key', 'Down', 'Down', 'Down', 'Down', 'Return');
    await settledPixels(app.win);
    if (await refusedThird()) break;
    if (attempt === 3) throw new Error(`the 2×1 grid from the layout menu after ${attempt} tries\n${app.log()}`);
    xdotool('key', 'Escape');
  }
  for (const ref of [`connect:${device.id}/gh?reason=${encodeURIComponent('Open the release pull request')}`, `stream:${device.id}/gh`]) {
    const answer = await ui('surface.open', { kind: 'window', ref });
    assert.equal(answer.success, true, `${ref}: ${answer.error}`);
  }
  // Detached beside the grid with their own sizes: the stream window's is kept inside the
  // window's usable area, which is smaller than it here.
  const [connect, stream] = (await windows()).filter((w) => !ids.includes(w.id));
  assert.deepEqual([connect.ref.split(':')[0], connect.detached, connect.size], ['connect', true, { w: 448, h: 560 }]);
  assert.equal(stream.ref.split(':')[0], 'stream');
  assert.equal(stream.detached, true);
  assert.ok(stream.size.w <= 1280 && stream.size.h <= 876 && stream.size.w > 448 && stream.size.h > 560, JSON.stringify(stream.size));
  assert.equal(await refusedThird(), true, 'the pinned grid holds: still full with two todo windows');
  // The device windows hold the tool's sign-in on that device: its status is checked there.
  await until(
    async () => (await calls()).some((c) => c.path === 'device.exec' && c.input?.id === device.id && /gh auth status/.test(c.input?.cmd ?? '')),
    30_000,
    `the GitHub CLI's status check on the device\n${app.log()}`,
  );
  if (process.env.QUELLMOTH_SCREENSHOTS) fs.writeFileSync(path.join(process.env.QUELLMOTH_SCREENSHOTS, 'windows-desktop.ppm'), await settledPixels(app.win));

  // --- Closing the windows brings the title back to the workspace's own.
  for (const w of await windows()) assert.equal((await ui('surface.close', { kind: 'window', id: w.id })).success, true);
  assert.deepEqual(await windows(), []);
  await until(() => !titleOf().startsWith('('), 20_000, `a title without a count, not "${titleOf()}"`);
});
