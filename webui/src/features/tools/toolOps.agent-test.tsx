// Tool operations end to end: the page's operations and installer window, the stand-in backend
// over its real RPC and socket, and the real bridge agent running the tests' fake installer.
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { act, cleanup, configure, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { StandIn } from '../../testing/standin';
import { FAKE_TOOLS_BIN, type BridgeAgent } from '../../testing/bridgeAgent';
import { startAgentMachine, type AgentMachine } from '../../testing/agentMachine';
import { renderWithProviders } from '../../testing/render';
import { queryClient } from '../../lib/api/queryClient';
import { trpc } from '../../lib/api/trpc';
import type { Device } from '../../lib/api/router';
import { ToolOpWindow } from './components/ToolOpWindow';
import { rescanTools, runToolOp, useToolOpRegistry, type ToolMachine } from '../../entities/tools';

configure({ asyncUtilTimeout: 30_000 });

let standIn: StandIn;
let env: AgentMachine;
let agent: BridgeAgent;
let machine: ToolMachine;
let gate: string;

beforeAll(async () => {
  const scratch = fs.mkdtempSync(path.join(process.env.TMPDIR || '/tmp', 'qlm-gate-'));
  gate = path.join(scratch, 'open');
  env = await startAgentMachine('tool-box', { path: [FAKE_TOOLS_BIN], env: { QM_FAKE_INSTALL_GATE: gate }, realtime: true });
  ({ standIn, agent } = env);
  const { device } = env;
  machine = { id: device.id, kind: 'bridge', name: device.name, os: 'Linux', arch: 'x86_64' };
});

afterAll(async () => {
  cleanup();
  await env?.close();
  vi.unstubAllGlobals();
});

beforeEach(() => {
  fs.rmSync(gate, { force: true });
  queryClient().setQueryData(trpc.device.list.queryKey({}), [{ id: machine.id, name: 'tool-box', status: 'ONLINE' } as Device]);
});

const installedTool = () => path.join(agent.home, '.quellmoth/tools/bin/qm-fake-tool');
const toolState = () => queryClient().getQueryData<Device[]>(trpc.device.list.queryKey({}))?.[0]?.metadata?.installedTools?.['qm-fake-tool'];

it('an install whose reply was lost with 503 still succeeds', async () => {
  await standIn.control('device.toolOpLoseReply', { count: 1 });
  renderWithProviders(<ToolOpWindow />, queryClient());
  const done = runToolOp(machine, 'qm-fake-tool', 'install');
  const dialog = await screen.findByRole('dialog', { name: 'Installing…' });
  // The answer is gone; the device is still working and its output still arrives.
  const status = await within(dialog).findByRole('status');
  expect(status.textContent).toBe('Connection dropped (Service Unavailable), still waiting for the device…');
  const log = within(dialog).getByRole('log', { name: 'Terminal output' });
  await vi.waitFor(() => expect(log.textContent).toContain('Downloading qm-fake-tool 1.4.2'), { timeout: 30_000 });
  expect(fs.existsSync(installedTool())).toBe(false);

  fs.writeFileSync(gate, '');
  const op = await done;
  expect(op).toMatchObject({ status: 'success', error: null, notice: null, cmd: 'qm-fake-installer install qm-fake-tool', exitCode: 0 });
  await screen.findByRole('dialog', { name: 'Fake tool installed' });
  expect(screen.getByRole('log').textContent).toContain('Installed qm-fake-tool 1.4.2');
  expect(fs.existsSync(installedTool())).toBe(true);
  // The machine's tool state is what its own tool probe reported afterwards.
  expect(toolState()).toEqual({ installed: true, version: 'qm-fake-tool 1.4.2' });
  await userEvent.setup().click(screen.getByRole('button', { name: 'Done' }));
});

it('a rescan reads the probe again, an uninstall removes the tool, and a cancelled install stops on the device', async () => {
  queryClient().setQueryData(trpc.device.list.queryKey({}), [{ id: machine.id, name: 'tool-box', status: 'ONLINE' } as Device]);
  expect((await rescanTools(machine))['qm-fake-tool']).toEqual({ installed: true, version: 'qm-fake-tool 1.4.2' });
  expect(toolState()).toEqual({ installed: true, version: 'qm-fake-tool 1.4.2' });

  const removed = await runToolOp(machine, 'qm-fake-tool', 'uninstall', { quiet: true });
  expect(removed && removed.status).toBe('success');
  expect(fs.existsSync(installedTool())).toBe(false);
  expect(toolState()).toEqual({ installed: false });

  const user = userEvent.setup();
  renderWithProviders(<ToolOpWindow />, queryClient());
  const done = runToolOp(machine, 'qm-fake-tool', 'install');
  const dialog = await screen.findByRole('dialog', { name: 'Installing…' });
  await vi.waitFor(() => expect(within(dialog).getByRole('log').textContent).toContain('Downloading qm-fake-tool'), { timeout: 30_000 });
  await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
  const op = await done;
  expect(op).toMatchObject({ status: 'error', error: 'Cancelled' });
  await screen.findByRole('dialog', { name: 'Fake tool: install failed' });
  fs.writeFileSync(gate, '');
  expect(fs.existsSync(installedTool())).toBe(false);
  expect(op && useToolOpRegistry.getState().ops[op.id]?.status).toBe('error');
  act(() => useToolOpRegistry.getState().closeWindow());
});
