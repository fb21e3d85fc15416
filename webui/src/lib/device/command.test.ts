import { describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { COMMAND_PREFIX, deviceWireText, edgeWireText, envAssignments, firstWord, maskSecrets } from './command';

describe('the command builder', () => {
  it('puts the prefix before the command and the secrets between them', () => {
    expect(deviceWireText('rclone listremotes --json')).toBe('export NO_UPDATE_NOTIFIER=1; rclone listremotes --json');
    expect(deviceWireText({ cmd: 'tool login', env: { TOOL_KEY: 'k' } })).toBe(`${COMMAND_PREFIX}export TOOL_KEY='k'; tool login`);
    expect(edgeWireText({ cmd: 'tool login', env: { TOOL_KEY: 'k' } })).toBe("export TOOL_KEY='k'; tool login");
  });

  it('hands every secret to the command in its environment, whatever it holds', () => {
    const env = { A: "it's $HOME `id`", B: 'line one\nline two', C: '' };
    const out = execFileSync('/bin/sh', ['-c', deviceWireText({ cmd: 'printf "%s|%s|%s|%s" "$A" "$B" "$C" "$NO_UPDATE_NOTIFIER"', env })], { encoding: 'utf8', env: { PATH: process.env.PATH } });
    expect(out).toBe(`${env.A}|${env.B}||1`);
  });

  it('refuses an environment name that is not a shell identifier', () => {
    expect(() => envAssignments({ 'A; rm -rf ~': 'x' })).toThrow('Not an environment variable name');
    expect(() => envAssignments({ '1A': 'x' })).toThrow();
  });

  it('names a command by its first word', () => {
    expect(firstWord('  rclone lsjson x:')).toBe('rclone');
    expect(firstWord('mcporter')).toBe('mcporter');
  });

  it('masks every secret value, longer ones first', () => {
    expect(maskSecrets('key abc123 and abc', ['abc', 'abc123'])).toBe('key ••• and •••');
    expect(maskSecrets('nothing to hide', ['', 'zzz'])).toBe('nothing to hide');
  });
});
