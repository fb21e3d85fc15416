import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubRpc } from '../../testing/fakeRpc';
import { runCommand, runForResult, runJson } from './run';

const machine = { kind: 'bridge' as const, id: 'pc-1' };
const answer = (exitCode: number | null, stdout = '', timedOut = false) => ({ exitCode, stdout, timedOut });

afterEach(() => vi.unstubAllGlobals());

describe('running a command on a bridge device', () => {
  it('sends the prefixed command with the default limit and raw output', async () => {
    const rpc = stubRpc({ 'device.exec': () => answer(0, 'ok') });
    await expect(runCommand(machine, 'which gh', { projectId: 'p-1' })).resolves.toEqual({ exitCode: 0, stdout: 'ok', timedOut: false, truncated: undefined });
    expect(rpc.calls[0]!.input).toEqual({ id: 'pc-1', cmd: 'export NO_UPDATE_NOTIFIER=1; which gh', timeoutMs: 10_000, output: 'raw', projectId: 'p-1' });
  });

  it('fails a timed-out run with the first word and the limit', async () => {
    stubRpc({ 'device.exec': () => answer(null, '', true) });
    await expect(runCommand(machine, 'rclone lsjson x:', { timeoutMs: 30_000 })).rejects.toThrow('rclone timed out after 30000ms');
  });

  it('masks the secrets in what comes back, the output and the errors alike', async () => {
    let sent = '';
    stubRpc({
      'device.exec': (input) => {
        sent = (input as { cmd: string }).cmd;
        return answer(1, 'bad key s3cr3t-value\n');
      },
    });
    const out = await runCommand(machine, { cmd: 'tool login', env: { TOOL_KEY: 's3cr3t-value' } });
    expect(out.stdout).toBe('bad key •••\n');
    expect(sent).toContain("export TOOL_KEY='s3cr3t-value'; tool login");
    stubRpc({
      'device.exec': () => {
        throw new Error('refused s3cr3t-value');
      },
    });
    await expect(runCommand(machine, { cmd: 'tool login', env: { TOOL_KEY: 's3cr3t-value' } })).rejects.toThrow(/^(?!.*s3cr3t).*refused •••/);
  });
});

describe('the JSON variant', () => {
  const long = 'x'.repeat(500);
  it.each([
    ['exit 2 is no result', answer(2, 'whatever'), { value: null }],
    ['empty output is no result', answer(0, ' \n'), { value: null }],
    ['JSON parses', answer(0, '{"servers":[]}\n'), { value: { servers: [] } }],
    ['another code fails with the output', answer(1, 'no such server\n'), { error: 'no such server' }],
    ['another code without output names the command', answer(5, ''), { error: 'mcporter exited 5' }],
    ['non-JSON fails with its first 400 characters', answer(0, long), { error: `mcporter returned non-JSON stdout: ${'x'.repeat(400)}` }],
  ])('%s', async (_name, reply, expected) => {
    stubRpc({ 'device.exec': () => reply });
    const run = runJson(machine, 'mcporter config list --json');
    if ('value' in expected) await expect(run).resolves.toEqual(expected.value);
    else await expect(run).rejects.toThrow(new Error(expected.error));
  });
});

describe('the no-result form', () => {
  it('gives the device 5 s more than the limit and answers null on a failure or time-out', async () => {
    const rpc = stubRpc({ 'device.exec': () => answer(0, 'x') });
    await runForResult(machine, 'gh auth status', 15_000);
    expect((rpc.calls[0]!.input as { timeoutMs: number }).timeoutMs).toBe(20_000);
    stubRpc({ 'device.exec': () => answer(null, '', true) });
    await expect(runForResult(machine, 'gh auth status', 15_000)).resolves.toBeNull();
    stubRpc({
      'device.exec': () => {
        throw new Error('Device is offline');
      },
    });
    await expect(runForResult(machine, 'gh auth status', 15_000)).resolves.toBeNull();
  });
});
