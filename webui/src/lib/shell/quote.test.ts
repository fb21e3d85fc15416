import { describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { quotePosix } from './quote';

// What a real POSIX shell makes of the quoted word.
const throughShell = (text: string) => execFileSync('/bin/sh', ['-c', `printf '%s' ${quotePosix(text)}`], { encoding: 'utf8' });

describe('quotePosix', () => {
  it.each([
    ['plain', 'remote'],
    ['a single quote', "it's"],
    ['only quotes', "'''"],
    ['a dollar and a parameter', '$HOME ${PATH} $(id)'],
    ['backquotes', '`touch /tmp/qlm-quote-test-should-not-exist`'],
    ['newlines', 'first\nsecond\n'],
    ['a leading dash', '-x'],
    ['backslashes and double quotes', '\\"\\n"'],
    ['blanks and globs', ' a * ? [b] ~ '],
    ['the empty text', ''],
  ])('keeps %s as one unchanged word', (_name, text) => {
    expect(throughShell(text)).toBe(text);
  });
});
