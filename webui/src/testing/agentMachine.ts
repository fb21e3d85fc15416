// A signed-in page environment with one machine of the user's run by the real bridge agent: the
// stand-in in a process of its own, the fake native side, the newcomer's session, a device named
// `name` and the agent enrolled as it. With `realtime`, the frontend socket is connected too
// (over the `ws` client: the page environment's own socket mixes two event worlds).
import { vi } from 'vitest';
import { WebSocket as NodeWebSocket } from '../../../tests/backend/node_modules/ws/wrapper.mjs';
import { setApiBase } from '../lib/api/settings';
import type { Device } from '../lib/api/router';
import { connectRealtime, resetRealtime } from '../lib/realtime';
import { startBridgeAgent, type BridgeAgent } from './bridgeAgent';
import { installFakeNative, type FakeNative } from './fakeNative';
import type { StandIn } from './standinClient';
import { startStandInProcess } from './standinProcess';

export interface AgentMachine {
  standIn: StandIn;
  native: FakeNative;
  device: Device;
  agent: BridgeAgent;
  close(): Promise<void>;
}

export async function startAgentMachine(
  name: string,
  opts: { path?: string[]; env?: Record<string, string>; realtime?: boolean } = {},
): Promise<AgentMachine> {
  const standIn = await startStandInProcess(600);
  let native: FakeNative | undefined;
  let agent: BridgeAgent | undefined;
  const close = async () => {
    if (opts.realtime) resetRealtime();
    native?.uninstall();
    localStorage.clear();
    await agent?.stop();
    await standIn.close();
  };
  try {
    if (opts.realtime) vi.stubGlobal('WebSocket', NodeWebSocket);
    setApiBase(standIn.base);
    native = installFakeNative();
    localStorage.setItem('quelmo_auth_token', await standIn.signIn('newcomer@quellmoth.test'));
    const { device } = await standIn.control<{ device: Device }>('devices.add', { name });
    agent = await startBridgeAgent(standIn, device.id, { path: opts.path, env: opts.env });
    if (opts.realtime) await connectRealtime();
    return { standIn, native, device, agent, close };
  } catch (e) {
    await close();
    throw e;
  }
}
