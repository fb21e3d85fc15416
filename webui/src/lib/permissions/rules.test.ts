import { describe, expect, it } from 'vitest';
import { decide, displayPattern, mergeRules, parsePattern, setRule, type Decision, type PermissionRules } from './rules';

const DEV = 'dev-7';
const CLOUD = 'cloud-1';
const rules = (r: Partial<PermissionRules>): PermissionRules => ({ allow: [], ask: [], deny: [], ...r });

describe('the permission decision', () => {
  it.each<[string, Partial<PermissionRules>, string, Decision]>([
    // The most specific server wins over a broader allow.
    ['exact id and prefix beat device and *', { allow: ['device:*'], deny: [`${DEV}:BASH(cmd: rm *)`] }, `${DEV}:BASH(cmd: rm -rf x)`, 'deny'],
    ['device beats * for the tool', { ask: ['*:*'], allow: ['device:READ'] }, `${DEV}:READ`, 'allow'],
    ['what device does not name asks', { ask: ['*:*'], allow: ['device:READ'] }, `${DEV}:WRITE`, 'ask'],
    ['cloud names only the primary cloud device', { allow: ['cloud:*'] }, `${CLOUD}:WRITE`, 'allow'],
    ['cloud is no other device', { allow: ['cloud:*'], deny: ['*:*'] }, `${DEV}:WRITE`, 'deny'],
    ['cloud beats device', { deny: ['device:WRITE'], allow: ['cloud:WRITE'] }, `${CLOUD}:WRITE`, 'allow'],
    ['a glob server matches without crossing ":"', { allow: ['dev-*:READ'] }, `${DEV}:READ`, 'allow'],
    ['a glob beats *', { deny: ['*:READ'], allow: ['dev-*:READ'] }, `${DEV}:READ`, 'allow'],
    ['at equal rank deny beats allow', { allow: [`${DEV}:READ`], deny: [`${DEV}:READ`] }, `${DEV}:READ`, 'deny'],
    ['at equal rank ask beats allow', { allow: ['device:*'], ask: ['device:*'] }, `${DEV}:READ`, 'ask'],
    ['an exact tool beats its prefix form', { deny: [`${DEV}:BASH(cmd: git *)`], allow: [`${DEV}:BASH(cmd: git status *)`] }, `${DEV}:BASH(cmd: git status *)`, 'allow'],
    ['a prefix form beats the bare tool', { deny: [`${DEV}:BASH`], allow: [`${DEV}:BASH(cmd: git *)`] }, `${DEV}:BASH(cmd: git log *)`, 'allow'],
    ['the bare tool covers its argument forms', { allow: ['device:BASH'] }, `${DEV}:BASH(cmd: ls *)`, 'allow'],
    ['"gitx" is no "git *"', { allow: [`${DEV}:BASH(cmd: git *)`] }, `${DEV}:BASH(cmd: gitx status *)`, 'ask'],
    ['a tool text with a colon is a tool on any server', { allow: ['BASH(cmd: a:b *)'] }, `${DEV}:BASH(cmd: a:b c *)`, 'allow'],
    ['nothing matches: ask', {}, `${DEV}:READ`, 'ask'],
  ])('%s', (_name, r, request, expected) => {
    expect(decide(rules(r), request, { cloudId: CLOUD })).toBe(expected);
  });

  it('takes the fallback when no rule matches', () => {
    expect(decide(rules({ deny: ['other:READ'] }), `${DEV}:READ`, {}, 'allow')).toBe('allow');
  });

  it('reads the server only from a name before the first colon', () => {
    expect(parsePattern('device:BASH(cmd: git *)')).toEqual({ server: 'device', tool: 'BASH(cmd: git *)' });
    expect(parsePattern('BASH(cmd: echo a:b *)')).toEqual({ server: '*', tool: 'BASH(cmd: echo a:b *)' });
  });
});

describe('layered rules', () => {
  it('lets the upper layer decide every pattern it mentions and keeps the rest', () => {
    const global = rules({ allow: ['device:READ', 'device:LIST'], deny: ['device:BASH(cmd: rm *)'] });
    const agent = rules({ ask: ['device:READ'], allow: ['device:BASH(cmd: git *)'] });
    const todo = rules({ allow: ['device:BASH(cmd: rm *)'] });
    const merged = mergeRules(mergeRules(global, agent), todo);
    expect(merged).toEqual({
      allow: ['device:BASH(cmd: rm *)', 'device:BASH(cmd: git *)', 'device:LIST'],
      ask: ['device:READ'],
      deny: [],
    });
  });

  it('moves a pattern between lists and clears it from all three', () => {
    const r = rules({ allow: ['a:X'], ask: ['b:Y'] });
    expect(setRule(r, 'b:Y', 'deny')).toEqual({ allow: ['a:X'], ask: [], deny: ['b:Y'] });
    expect(setRule(r, 'a:X', null)).toEqual({ allow: [], ask: ['b:Y'], deny: [] });
  });

  it('shows device, builtin and cloud rules by their tool, others by the machine name', () => {
    expect(displayPattern('device:BASH')).toBe('Bash(*)');
    expect(displayPattern('builtin:search')).toBe('search');
    expect(displayPattern(`${DEV}:BASH(cmd: ls *)`, (id) => (id === DEV ? 'nova-laptop' : undefined))).toBe('nova-laptop: BASH(cmd: ls *)');
  });
});
