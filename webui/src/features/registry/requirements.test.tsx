// The start dialog's requirements: what is missing on the user's machines, installing a CLI tool
// of the catalogue through the tool operations, and what is offered for the rest.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createRootRoute, createRoute } from '@tanstack/react-router';
import { renderRoute } from '../../testing/render';
import { stubRpc } from '../../testing/fakeRpc';
import type { Device, TodoTemplate } from '../../lib/api/router';
import type { ToolOperation } from '../../entities/tools';
import { StartDialog } from './components/StartDialog';
import { installTargets, machinesOf, parseRequirement, requirementMet } from './utils/requirements';
import { catalogueKey } from './utils/toolKey';

const runToolOp = vi.hoisted(() => vi.fn());
vi.mock('../../entities/tools', async (original) => ({ ...(await original<typeof import('../../entities/tools')>()), runToolOp }));

configure({ asyncUtilTimeout: 5000 });

const device = (id: string, extra: Partial<Device> = {}): Device => ({ id, name: id, status: 'ONLINE', ...extra });
const withTools = (...keys: string[]) => ({ metadata: { installedTools: Object.fromEntries(keys.map((k) => [k, { installed: true }])) } });
const op = (status: ToolOperation['status'], error: string | null = null): ToolOperation => ({
  id: 'op1', hostId: 'laptop', toolKey: 'gh', kind: 'install', status, error, notice: null, cmd: null, output: '', exitCode: status === 'success' ? 0 : 1,
});

describe('requirements against the machines', () => {
  it.each<[string, Device[], boolean, boolean | null]>([
    ['cli:gh', [device('a', withTools('gh'))], false, true],
    ['cli:GH', [device('a', withTools('gh'))], false, true],
    ['cli:gh', [device('a', { metadata: { installedTools: { gh: { installed: false } } } })], false, false],
    ['cli:gh', [], false, false],
    ['codebase:website', [device('a', { workspacePaths: ['/w'] })], false, true],
    ['codebase:website', [device('a')], false, false],
    ['extension:browser', [], true, true],
    ['extension:browser', [], false, false],
    ['a quiet office', [], false, null],
  ])('%s', (text, devices, extension, met) => {
    expect(requirementMet(parseRequirement(text), machinesOf(devices, extension))).toBe(met);
  });

  it('offers connected machines without the tool, and finds a catalogue key by its other names', () => {
    const list = [device('has', withTools('gh')), device('lacks'), device('off', { status: 'OFFLINE' })];
    expect(installTargets(list, 'gh').map((d) => d.id)).toEqual(['lacks']);
    expect([catalogueKey('gh'), catalogueKey('GH'), catalogueKey(' rclone '), catalogueKey('no-such-tool'), catalogueKey('')]).toEqual(['gh', 'gh', 'rclone', null, null]);
  });
});

const template = (requirements: string[]): TodoTemplate => ({ id: 't1', name: 'Release notes', description: '', body: 'Write them', categories: [], requirements });

async function openDialog(devices: Device[], requirements: string[]) {
  const rpc = stubRpc({ 'device.list': () => devices });
  const onClose = vi.fn();
  const root = createRootRoute();
  const tree = root.addChildren([createRoute({ getParentRoute: () => root, path: '/todos', component: () => <StartDialog template={template(requirements)} projectId="p1" onClose={onClose} /> })]);
  const rendered = await renderRoute('/todos', { routeTree: tree });
  const dialog = await screen.findByRole('dialog', { name: 'Release notes' });
  return { rpc, onClose, router: rendered.router, dialog };
}

// A function returned from beforeEach would be called as its teardown.
beforeEach(() => {
  runToolOp.mockReset();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('installing what a template is missing', () => {
  it('installs a catalogue tool on the chosen machine and shows it ready', async () => {
    runToolOp.mockResolvedValue(op('success'));
    const { dialog, rpc } = await openDialog([device('laptop', { platform: 'linux', arch: 'x86_64' }), device('desk')], ['cli:gh']);
    const missing = await within(dialog).findByRole('note', { name: 'What is missing' });
    await userEvent.selectOptions(within(missing).getByRole('combobox', { name: 'Machine for GitHub CLI' }), 'desk');
    await userEvent.click(within(missing).getByRole('button', { name: 'Install GitHub CLI' }));
    await waitFor(() => expect(within(dialog).getByText('Ready')).toBeTruthy());
    expect(runToolOp).toHaveBeenCalledWith({ id: 'desk', kind: 'bridge', name: 'desk', os: undefined, arch: undefined }, 'gh', 'install');
    expect(within(dialog).queryByRole('note', { name: 'What is missing' })).toBeNull();
    await waitFor(() => expect(rpc.calls.filter((c) => c.path === 'device.list').length).toBeGreaterThan(1));
  });

  it.each([
    ['a failed install shows its error', op('error', 'npm: permission denied'), 'npm: permission denied'],
    ['another operation of the tool running says so', false, 'Another operation on GitHub CLI is running on laptop.'],
    ['a thrown failure shows its text', 'throws', 'Device is offline'],
  ] as const)('%s, and the install can be tried again', async (_name, answer, text) => {
    runToolOp.mockImplementation(() => (answer === 'throws' ? Promise.reject(new Error('Device is offline')) : Promise.resolve(answer)));
    const { dialog } = await openDialog([device('laptop')], ['cli:gh']);
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Install GitHub CLI on laptop' }));
    expect((await within(dialog).findByRole('alert')).textContent).toBe(text);
    expect(within(dialog).getByText('Missing')).toBeTruthy();
    expect((within(dialog).getByRole('button', { name: 'Install GitHub CLI on laptop' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('offers no install for a tool outside the catalogue or without a connected machine; folders and the extension lead elsewhere', async () => {
    const { dialog, onClose, router } = await openDialog([device('off', { status: 'OFFLINE' })], ['cli:lighthouse', 'cli:gh', 'codebase:website', 'extension:browser']);
    const missing = await within(dialog).findByRole('note', { name: 'What is missing' });
    expect(within(missing).getByText('lighthouse is not in the tool catalogue: install it on a machine yourself, or ask the agent to.')).toBeTruthy();
    expect(within(missing).getByText('Connect a machine to install GitHub CLI on it (Devices)')).toBeTruthy();
    expect(within(missing).queryByRole('button', { name: /^Install/ })).toBeNull();
    expect(within(missing).getByRole('button', { name: 'Get the browser extension' })).toBeTruthy();
    await userEvent.click(within(missing).getByRole('button', { name: 'Open the agent settings, Machines' }));
    expect(onClose).toHaveBeenCalled();
    await waitFor(() => expect(new URLSearchParams(router.state.location.searchStr).get('agent')).toBe('open'));
    expect(runToolOp).not.toHaveBeenCalled();
  });
});
