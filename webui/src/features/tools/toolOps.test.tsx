// Tool operations against scripted RPC answers, with the output stream delivered as the socket's
// topic handler delivers it; the installer window as a user meets it.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { deliverToolOutput } from '../../lib/realtime';
import { queryClient } from '../../lib/api/queryClient';
import { trpc } from '../../lib/api/trpc';
import type { Device } from '../../lib/api/router';
import { renderWithProviders } from '../../testing/render';
import { rpcError, stubRpc } from '../../testing/fakeRpc';
import { usePrefillStore } from '../../entities/todos';
import { registerNavigator } from '../../entities/workspace';
import {
  LOST_ANSWER_WAIT_MS,
  OUTPUT_MAX_CHARS,
  runToolOp,
  useToolOpRegistry,
  type ToolMachine,
  type ToolOpAnswer,
} from '../../entities/tools';
import { ToolOpWindow } from './components/ToolOpWindow';

configure({ asyncUtilTimeout: 5000 });

const machine: ToolMachine = { id: 'dev-1', kind: 'bridge', name: 'nova-laptop', os: 'linux', arch: 'x86_64' };
const deferred = <T,>() => {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((ok, no) => ((resolve = ok), (reject = no)));
  return { promise, resolve, reject };
};
const installed = { 'qm-fake-tool': { installed: true, version: 'qm-fake-tool 1.4.2' } };
const okAnswer: ToolOpAnswer = { ok: true, cmd: 'qm-fake-installer install qm-fake-tool', output: 'Installed\n', error: null, exitCode: 0, tools: installed };
const stream = (operationId: string, payload: { chunk?: string; result?: ToolOpAnswer }) =>
  act(() => deliverToolOutput({ operationId, deviceId: machine.id, ...payload }));
const windowOp = () => {
  const s = useToolOpRegistry.getState();
  return s.windowOpId ? s.ops[s.windowOpId] : undefined;
};
// The id the page gave the operation, once its call has gone out.
async function sentOperationId(calls: { path: string; input: unknown }[]): Promise<string> {
  await vi.waitFor(() => expect(calls.some((c) => c.path === 'device.toolOp')).toBe(true));
  return (calls.find((c) => c.path === 'device.toolOp')!.input as { operationId: string }).operationId;
}

beforeEach(() => {
  useToolOpRegistry.setState({ ops: {}, byTool: {}, machines: {}, windowOpId: null });
  queryClient().clear();
  queryClient().setQueryData(trpc.device.list.queryKey({}), [{ id: machine.id, name: 'nova-laptop', status: 'ONLINE' } as Device]);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('an operation whose answer is lost', () => {
  it.each([
    ['503', () => rpcError('SERVICE_UNAVAILABLE', 503, 'Service Unavailable')],
    ['502', () => rpcError('BAD_GATEWAY', 502, 'Bad Gateway')],
    ['504', () => rpcError('GATEWAY_TIMEOUT', 504, 'Gateway Timeout')],
  ])('with %s keeps waiting and ends with the result the stream brings', async (_status, failure) => {
    const rpc = stubRpc({ 'device.toolOp': () => Promise.reject(failure()) });
    renderWithProviders(<ToolOpWindow />, queryClient());
    const done = runToolOp(machine, 'qm-fake-tool', 'install');
    const id = await sentOperationId(rpc.calls);
    const dialog = await screen.findByRole('dialog', { name: 'Installing…' });
    expect((await within(dialog).findByRole('status')).textContent).toMatch(/^Connection dropped \(.+\), still waiting for the device…$/);
    stream(id, { chunk: 'Resolving qm-fake-tool...\n' });
    stream(id, { result: okAnswer });
    const op = await done;
    expect(op).toMatchObject({ status: 'success', error: null, notice: null, cmd: okAnswer.cmd, exitCode: 0 });
    expect(queryClient().getQueryData<Device[]>(trpc.device.list.queryKey({}))![0]!.metadata?.installedTools).toEqual(installed);
    // A tool without a sign-in keeps its window open on its result.
    await screen.findByRole('dialog', { name: 'Fake tool installed' });
  });

  it('without any status (the request never got an answer) waits the same way', async () => {
    vi.stubGlobal('fetch', () => Promise.reject(new TypeError('Failed to fetch')));
    const done = runToolOp(machine, 'qm-fake-tool', 'install', { quiet: true });
    await vi.waitFor(() => expect(windowOrOp()?.notice).toMatch(/^Connection dropped \(.*Failed to fetch.*\), still waiting for the device…$/));
    stream(windowOrOp()!.id, { result: okAnswer });
    expect(await done).toMatchObject({ status: 'success' });
  });

  it('gives up after 7 minutes without a result, and says the device may have finished', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    stubRpc({ 'device.toolOp': () => Promise.reject(rpcError('SERVICE_UNAVAILABLE', 503, 'Service Unavailable')) });
    const done = runToolOp(machine, 'qm-fake-tool', 'update', { quiet: true });
    await vi.waitFor(async () => {
      await vi.advanceTimersByTimeAsync(1);
      expect(windowOrOp()?.notice).toBeTruthy();
    });
    await vi.advanceTimersByTimeAsync(LOST_ANSWER_WAIT_MS - 1000);
    expect(windowOrOp()!.status).toBe('installing');
    await vi.advanceTimersByTimeAsync(2000);
    const op = await done;
    expect(op && op.error).toBe(
      'Lost connection to the server (Service Unavailable) and no result arrived within 7 min. The update may still have finished on the device: rescan its tools to check.',
    );
  });

  it.each([
    [500, 'INTERNAL_SERVER_ERROR', 'Install script crashed'],
    [412, 'PRECONDITION_FAILED', 'Device is offline'],
    [404, 'NOT_FOUND', 'Device not found'],
  ])('but refused with %i ends at once with its message', async (status, code, message) => {
    stubRpc({ 'device.toolOp': () => Promise.reject(rpcError(code, status, message)) });
    const op = await runToolOp(machine, 'qm-fake-tool', 'install', { quiet: true });
    expect(op).toMatchObject({ status: 'error', error: message, notice: null });
  });
});

const windowOrOp = () => Object.values(useToolOpRegistry.getState().ops)[0];

describe('one operation per machine and tool', () => {
  it('a second request of the same kind joins the running one; another kind gets false', async () => {
    const answer = deferred<ToolOpAnswer>();
    let n = 0;
    const rpc = stubRpc({ 'device.toolOp': () => (++n === 1 ? answer.promise : okAnswer) });
    const first = runToolOp(machine, 'qm-fake-tool', 'install', { quiet: true });
    const again = runToolOp(machine, 'qm-fake-tool', 'install', { quiet: true });
    expect(await runToolOp(machine, 'qm-fake-tool', 'uninstall', { quiet: true })).toBe(false);
    answer.resolve(okAnswer);
    expect(await again).toBe(await first);
    expect(rpc.calls.filter((c) => c.path === 'device.toolOp')).toHaveLength(1);
    // Ended, the next one starts afresh.
    const next = runToolOp(machine, 'qm-fake-tool', 'uninstall', { quiet: true });
    expect(next).not.toBe(first);
    expect(((await next) || null)?.kind).toBe('uninstall');
  });

  it('keeps only the last 100,000 characters of the streamed output', async () => {
    const answer = deferred<ToolOpAnswer>();
    const rpc = stubRpc({ 'device.toolOp': () => answer.promise });
    const done = runToolOp(machine, 'qm-fake-tool', 'install', { quiet: true });
    const id = await sentOperationId(rpc.calls);
    stream(id, { chunk: 'a'.repeat(60_000) });
    stream(id, { chunk: 'b'.repeat(60_000) });
    stream(id, { chunk: 'END' });
    const output = useToolOpRegistry.getState().ops[id]!.output;
    expect(output).toHaveLength(OUTPUT_MAX_CHARS);
    expect(output.startsWith('a'.repeat(40_000 - 3) + 'b')).toBe(true);
    expect(output.endsWith('bEND')).toBe(true);
    answer.resolve({ ...okAnswer, output: undefined });
    expect(((await done) || null)?.output).toBe(output);
  });

  it('keeps the tail of an answer whose whole log is longer still', async () => {
    const whole = 'x'.repeat(OUTPUT_MAX_CHARS) + 'LAST';
    stubRpc({ 'device.toolOp': () => ({ ...okAnswer, output: whole }) });
    const op = await runToolOp(machine, 'qm-fake-tool', 'install', { quiet: true });
    expect(op && op.output).toBe(whole.slice(-OUTPUT_MAX_CHARS));
  });
});

describe('the installer window', () => {
  it.each([
    ['install of a tool with a sign-in', 'qm-fake-link', 'install', okAnswer, false],
    ['install of a tool without one', 'qm-fake-tool', 'install', okAnswer, true],
    ['failed install of a tool with a sign-in', 'qm-fake-link', 'install', { ...okAnswer, ok: false, error: 'exit 1' }, true],
    ['forget', 'qm-fake-tool', 'forget', { ok: true, cmd: null, tools: {} }, false],
    ['answer without a command', 'qm-fake-tool', 'uninstall', { ok: false, error: 'No uninstall command' }, false],
  ] as const)('after a %s stays open: %s', async (_case, tool, kind, answer, open) => {
    stubRpc({ 'device.toolOp': () => answer });
    renderWithProviders(<ToolOpWindow />, queryClient());
    await act(() => runToolOp(machine, tool, kind));
    expect(windowOp() !== undefined).toBe(open);
    expect(screen.queryByRole('dialog') !== null).toBe(open);
  });

  it('continues in the background, reopens from the tool, cancels, and reports a refused cancel', async () => {
    const answer = deferred<ToolOpAnswer>();
    let cancels = 0;
    const rpc = stubRpc({
      'device.toolOp': () => answer.promise,
      'device.cancelToolOp': () => {
        if (++cancels === 1) throw rpcError('NOT_FOUND', 404, 'No such operation is running');
        answer.resolve({ ok: false, cmd: 'qm-fake-installer install qm-fake-tool', output: 'Resolving...\n', error: 'Cancelled', exitCode: 143 });
        return { ok: true };
      },
    });
    const user = userEvent.setup();
    renderWithProviders(<ToolOpWindow />, queryClient());
    const done = runToolOp(machine, 'qm-fake-tool', 'install');
    const id = await sentOperationId(rpc.calls);
    let dialog = await screen.findByRole('dialog', { name: 'Installing…' });
    expect(dialog.textContent).toMatch('Installation might take ~10 seconds.');
    expect(dialog.textContent).toMatch('Live terminal output. You can continue in the background and reopen the log from the tool.');
    stream(id, { chunk: 'Resolving qm-fake-tool...\n' });
    expect(within(dialog).getByRole('log', { name: 'Terminal output' }).textContent).toMatch('Resolving qm-fake-tool...');
    await user.click(within(dialog).getByRole('button', { name: 'Continue in background' }));
    expect(screen.queryByRole('dialog')).toBeNull();

    act(() => useToolOpRegistry.getState().openWindow(id));
    dialog = await screen.findByRole('dialog', { name: 'Installing…' });
    expect(within(dialog).getByRole('log').textContent).toMatch('Resolving qm-fake-tool...');
    await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect((await within(dialog).findByRole('alert')).textContent).toMatch('Cancel failed: No such operation is running');
    await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await done;
    dialog = await screen.findByRole('dialog', { name: 'Fake tool: install failed' });
    expect(within(dialog).getByRole('alert').textContent).toMatch('Cancelled');
    expect(rpc.calls.filter((c) => c.path === 'device.cancelToolOp').map((c) => c.input)).toEqual([
      { id: machine.id, operationId: id },
      { id: machine.id, operationId: id },
    ]);
  });

  it('"Fix with AI" puts the request into the new-todo composer and opens it', async () => {
    const visited: string[] = [];
    registerNavigator((path) => visited.push(path));
    stubRpc({ 'device.toolOp': () => ({ ok: false, cmd: 'qm-fake-installer install qm-fake-tool', output: 'error: checksum mismatch\n', error: 'The command exited with code 1', exitCode: 1 }) });
    const user = userEvent.setup();
    renderWithProviders(<ToolOpWindow />, queryClient());
    await act(() => runToolOp(machine, 'qm-fake-tool', 'install'));
    await user.click(screen.getByRole('button', { name: 'Fix with AI' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(visited).toEqual(['/']);
    const prefill = usePrefillStore.getState().prefill!;
    expect(prefill.animate).toBe(false);
    expect(prefill.text.split('\n')[0]).toBe('Fix this failed terminal run on device "nova-laptop": Install Fake tool');
    registerNavigator(null);
  });
});
