import { describe, expect, it } from 'vitest';
import { fixWithAiPrompt } from './fixWithAi';
import type { ToolOperation } from './types';

const op = (change: Partial<ToolOperation>): ToolOperation => ({
  id: 'op-1',
  hostId: 'dev-1',
  toolKey: 'qm-fake-tool',
  kind: 'install',
  status: 'error',
  error: 'The command exited with code 1',
  notice: null,
  cmd: 'qm-fake-installer install qm-fake-tool',
  output: 'error: checksum mismatch\n',
  exitCode: 1,
  ...change,
});

describe('the "Fix with AI" request', () => {
  it('names the device, the operation, the command, the error, the exit code and the output', () => {
    expect(fixWithAiPrompt(op({}), 'nova-laptop')).toBe(
      [
        'Fix this failed terminal run on device "nova-laptop": Install Fake tool',
        '',
        'Command:',
        '```sh',
        'qm-fake-installer install qm-fake-tool',
        '```',
        'Error: The command exited with code 1',
        'Exit code: 1',
        '',
        'Output:',
        '```',
        'error: checksum mismatch\n',
        '```',
        '',
        'Diagnose the cause of the failure, fix it on the device "nova-laptop", and re-run the command to verify that it now succeeds.',
      ].join('\n'),
    );
  });

  it('says when the run never reported back, and leaves out what is not known', () => {
    const text = fixWithAiPrompt(op({ kind: 'uninstall', cmd: null, error: null, exitCode: null, output: '' }), 'my "box"');
    const lines = text.split('\n');
    expect(lines[0]).toBe('Fix this failed terminal run on device "my \\"box\\"": Uninstall Fake tool');
    expect(lines[2]).toBe('Command: (unknown: the run never reported back)');
    expect(text).not.toMatch(/^Error:|^Exit code:/m);
  });

  it('keeps the last 6,000 characters of a long output after "…"', () => {
    const output = 'x'.repeat(10_000) + 'TAIL';
    const text = fixWithAiPrompt(op({ output }), 'box');
    const body = text.split('Output:\n```\n')[1]!.split('\n```')[0]!;
    expect(body).toBe('…' + output.slice(-6000));
  });

  it('fences a command or output holding backquote runs so they cannot close the block', () => {
    const text = fixWithAiPrompt(op({ cmd: 'echo ```', output: 'a ```` b' }), 'box');
    expect(text).toContain('Command:\n````sh\necho ```\n````');
    expect(text).toContain('Output:\n`````\na ```` b\n`````');
  });
});
