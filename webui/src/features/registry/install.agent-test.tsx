// Installing a template's missing CLI tool end to end: the start dialog, the tool operations
// over the stand-in's real RPC and socket, and the real bridge agent running the tests' fake
// installer on the machine the user chose.
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { cleanup, configure, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createRootRoute, createRoute } from '@tanstack/react-router';
import { FAKE_TOOLS_BIN, type BridgeAgent } from '../../testing/bridgeAgent';
import { startAgentMachine, type AgentMachine } from '../../testing/agentMachine';
import { renderRoute } from '../../testing/render';
import { queryClient } from '../../lib/api/queryClient';
import { trpc } from '../../lib/api/trpc';
import type { Device, TodoTemplate } from '../../lib/api/router';
import { ToolOpWindow } from '../tools';
import { StartDialog } from './components/StartDialog';

configure({ asyncUtilTimeout: 30_000 });

let env: AgentMachine;
let agent: BridgeAgent;
let device: Device;

beforeAll(async () => {
  env = await startAgentMachine('tool-box', { path: [FAKE_TOOLS_BIN], realtime: true });
  ({ device, agent } = env);
});

afterAll(async () => {
  cleanup();
  await env?.close();
  vi.unstubAllGlobals();
});

const template: TodoTemplate = { id: 'fake-tool-report', name: 'Fake tool report', description: '', body: 'Run the fake tool', categories: [], requirements: ['cli:qm-fake-tool'] };

it('a missing tool of the catalogue is installed on the chosen machine and the requirement is met', async () => {
  const user = userEvent.setup();
  const root = createRootRoute();
  const tree = root.addChildren([
    createRoute({
      getParentRoute: () => root,
      path: '/todos',
      component: () => (
        <>
          <StartDialog template={template} projectId={null} onClose={() => undefined} />
          <ToolOpWindow />
        </>
      ),
    }),
  ]);
  await renderRoute('/todos', { routeTree: tree, queryClient: queryClient() });
  const dialog = await screen.findByRole('dialog', { name: 'Fake tool report' });
  const missing = await within(dialog).findByRole('note', { name: 'What is missing' });
  // The seeded laptop has no agent connected; the test's machine has.
  await user.selectOptions(within(missing).getByRole('combobox', { name: 'Machine for Fake tool' }), 'tool-box');
  await user.click(within(missing).getByRole('button', { name: 'Install Fake tool' }));

  const installer = await screen.findByRole('dialog', { name: 'Fake tool installed' });
  expect(within(installer).getByRole('log').textContent).toContain('Installed qm-fake-tool 1.4.2');
  expect(fs.existsSync(path.join(agent.home, '.quellmoth/tools/bin/qm-fake-tool'))).toBe(true);
  await user.click(within(installer).getByRole('button', { name: 'Done' }));
  const row = within(dialog).getByRole('list', { name: 'Requirements' }).querySelector('[data-met]');
  await vi.waitFor(() => expect(row?.getAttribute('data-met')).toBe('true'), { timeout: 30_000 });
  expect(within(dialog).queryByRole('note', { name: 'What is missing' })).toBeNull();
  const listed = queryClient().getQueryData<Device[]>(trpc.device.list.queryKey({}));
  expect(listed?.find((d) => d.id === device.id)?.metadata?.installedTools?.['qm-fake-tool']).toEqual({ installed: true, version: 'qm-fake-tool 1.4.2' });
});
