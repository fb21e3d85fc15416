import { describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { catCommand, commandBody, expandCommand, type ExpandContext, type Skill } from './expandCommand';

const DEPLOY = '---\ndescription: ship it\n---\n\nDeploy to $ARGUMENTS now';

function context(skills: Skill[], files: Record<string, string | null>): ExpandContext & { reads: string[] } {
  const reads: string[] = [];
  return {
    reads,
    workspace: { kind: 'device', id: 'd1', folders: ['/work/repo'] },
    listSkills: async () => skills,
    readFile: async (_w, path) => {
      reads.push(path);
      return files[path] ?? null;
    },
  };
}

describe('expandCommand', () => {
  const quoted = "/work/it's \"here\"/.claude/commands/deploy.md";
  const skills: Skill[] = [
    { name: 'Deploy', kind: 'command', path: '/home/u/.claude/commands/deploy.md', scope: 'user' },
    { name: 'Deploy', kind: 'command', path: quoted, scope: 'repository' },
    { name: 'review', kind: 'skill', path: '/x/review.md' },
  ];
  const files = { [quoted]: DEPLOY, '/home/u/.claude/commands/deploy.md': 'user copy $ARGUMENTS' };

  it.each([
    ['@deploy staging', 'Deploy to staging now'],
    ['@DEPLOY   staging eu', 'Deploy to staging eu now'],
    ['@deploy $& and $1 and $$', 'Deploy to $& and $1 and $$ now'],
    ['@unknown text', '@unknown text'],
    ['@review this', '@review this'],
    ['deploy staging', 'deploy staging'],
  ])('%s', async (text, expected) => {
    expect(await expandCommand(text, context(skills, files))).toBe(expected);
  });

  it('keeps the text when the file is empty or unreadable, and without a workspace', async () => {
    expect(await expandCommand('@deploy x', context(skills, { [quoted]: '' }))).toBe('@deploy x');
    const failing = { ...context(skills, files), readFile: async () => Promise.reject(new Error('gone')) };
    expect(await expandCommand('@deploy x', failing)).toBe('@deploy x');
    expect(await expandCommand('@deploy x', { ...context(skills, files), workspace: null })).toBe('@deploy x');
  });

  it('a cancel stops waiting for a machine that does not answer and gives the text back', async () => {
    const abort = new AbortController();
    const silent = { ...context(skills, files), readFile: () => new Promise<string>(() => undefined) };
    const pending = expandCommand('@deploy staging', silent, abort.signal);
    abort.abort();
    expect(await pending).toBe('@deploy staging');
  });

  it('drops a byte-order mark, the front matter and leading white space, and replaces only whole words', () => {
    expect(commandBody('\uFEFF---\na: 1\n---\n\n  Go $ARGUMENTS')).toBe('Go $ARGUMENTS');
    expect(commandBody('No front matter')).toBe('No front matter');
  });

  it('reads a path holding quotes through a real shell as one word', () => {
    const dir = mkdtempSync(join(tmpdir(), 'cmd-'));
    const sub = join(dir, `it's "here" $(touch pwned) ;`);
    mkdirSync(sub);
    const path = join(sub, 'deploy.md');
    writeFileSync(path, DEPLOY);
    expect(catCommand(path)).toMatch(/^cat -- '/);
    expect(execFileSync('sh', ['-c', catCommand(path)], { cwd: dir, encoding: 'utf8' })).toBe(DEPLOY);
    expect(() => execFileSync('test', ['-e', join(dir, 'pwned')])).toThrow();
  });
});
