// The real bridge agent enrolled as one of the stand-in's user's machines, with the tests' fake
// tools on its PATH, and the way a user reaches a tool's card on that machine.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chooseInMenu, signInWithEmail } from '../board.mjs';
import { makeHome, startBridge, writeCredentials } from '../../../tests/e2e/bridge/harness.js';
import { scaled } from '../harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const FAKE_BIN = path.resolve(here, '../../../tests/e2e/tools/fake-bin');

// Resolves once the agent is authenticated; `env(home)` gives variables to add. The caller stops
// the agent and removes `home`.
export async function enrollAgent(h, name, env = () => ({})) {
  const home = makeHome();
  const { device } = await h.control('devices.add', { name });
  const secret = `secret-${Math.random().toString(36).slice(2)}`;
  const { publicKey } = await h.control('bridge/seed', { devices: [{ deviceId: device.id, secret }] });
  writeCredentials(home, { deviceId: device.id, secret, publicKey });
  const agent = startBridge(home, new URL(h.api).port, [], { PATH: `${FAKE_BIN}:${process.env.PATH}`, ...env(home) });
  await agent.waitFor(/✓ Authenticated/, 20_000);
  return { agent, home, device };
}

// Signs the newcomer in and opens the tool's card in the devices view's Tools tab of `machine`.
export async function openToolCard(h, page, machine, tool) {
  await page.setViewportSize({ width: 1280, height: 800 });
  await signInWithEmail(h, page, 'newcomer@quellmoth.test');
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  await chooseInMenu(page, 'button', 'Devices');
  const devices = page.getByRole('dialog', { name: 'Devices' });
  await devices.getByRole('navigation', { name: 'Machines' }).getByRole('button', { name: new RegExp(machine) }).click();
  await devices.getByRole('tab', { name: 'Tools' }).click();
  return { devices, card: devices.getByRole('listitem', { name: tool }) };
}
