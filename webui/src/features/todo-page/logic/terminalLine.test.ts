import { describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { quotePosix } from '../../../lib/shell/quote';
import { commandFor, lineEdit, type LineState } from './terminalLine';

const typeAll = (keys: string[], start: LineState = { text: '', history: [], at: 0 }) => {
  let state = start;
  let echo = '';
  const submitted: string[] = [];
  for (const k of keys) {
    const step = lineEdit(state, k);
    state = step.state;
    echo += step.echo;
    if (step.submit !== null) submitted.push(step.submit);
  }
  return { state, echo, submitted };
};

describe('the terminal line', () => {
  it('edits, submits on Enter, gives up on Ctrl+C and walks the history', () => {
    const { state, submitted, echo } = typeAll(['l', 's', 'x', '\x7f', ' -la', '\r', 'pw', '\x03', 'pwd\r', '\x1b[A', '\x1b[A', '\x1b[B']);
    expect(submitted).toEqual(['ls -la', '', 'pwd']);
    expect(echo).toContain('lsx\b \b -la\r\n');
    expect(echo).toContain('^C\r\n');
    // Up twice reaches "ls -la", down once comes back to "pwd".
    expect(state.text).toBe('pwd');
    expect(typeAll(['\r'], state).submitted).toEqual(['pwd']);
  });

  it('ignores other escape sequences and control characters, and ends a pasted line at its break', () => {
    const { submitted, state } = typeAll(['\x1b[D', 'echo \x07hi\rrm -rf ~']);
    expect(submitted).toEqual(['echo hi']);
    expect(state.text).toBe('');
  });
});

describe('what a line runs', () => {
  it('runs in the terminal folder, quoted, and "cd" reports where it ended, in a real shell', () => {
    const root = mkdtempSync(join(tmpdir(), 'term-'));
    const folder = join(root, `it's "odd" $(touch pwned)`);
    mkdirSync(join(folder, 'sub'), { recursive: true });
    const run = (c: string) => execFileSync('sh', ['-c', c], { cwd: root, encoding: 'utf8' });
    const cd = commandFor('cd sub', quotePosix(folder));
    expect(cd.changesFolder).toBe(true);
    expect(run(cd.command).trim()).toBe(join(folder, 'sub'));
    const ls = commandFor('  pwd  ', quotePosix(folder));
    expect(ls).toEqual({ command: `cd -- ${quotePosix(folder)} && pwd`, changesFolder: false });
    expect(run(ls.command).trim()).toBe(folder);
    expect(() => execFileSync('test', ['-e', join(root, 'pwned')])).toThrow();
    expect(commandFor('cd', null)).toEqual({ command: 'cd ~ && pwd', changesFolder: true });
  });
});
