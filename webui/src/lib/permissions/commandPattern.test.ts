// @vitest-environment node
import { beforeAll, describe, expect, it } from 'vitest';
import { decideShellScript, pendingApprovals as pendingWith, type ToolBlock } from './approvals';
import { emptyRules, type PermissionRules } from './rules';
import { loadShellReader, type ShellReader } from './shellReader';

let reader: ShellReader;
beforeAll(async () => {
  reader = await loadShellReader();
});
const commandPatterns = (script: string) => reader.patterns(script);
const pendingApprovals = (block: ToolBlock, rules: PermissionRules, prefix: string) => pendingWith(block, rules, prefix, {}, reader);
const decide = (rules: PermissionRules, server: string, script: string) => reader.decide(rules, server, script);

const safePatterns = (script: string) => commandPatterns(script).map((c) => (c.safe ? c.pattern : `UNSAFE ${c.pattern}`));

describe('shell commands generalised into approval patterns', () => {
  it.each([
    ["cd /repo && git commit -m 'x' | tee log", ['BASH(cmd: cd /repo *)', 'BASH(cmd: git commit *)', 'BASH(cmd: tee log *)']],
    ['CI=1 npm test', ['BASH(cmd: npm test *)']],
    // The pattern drops any assignment; one to a variable not known to carry only data asks.
    ['FOO=1 npm test', ['UNSAFE BASH(cmd: npm test *)']],
    ['curl https://example.com/api/v1?q=1', ['BASH(cmd: curl https://example.com/* *)']],
    ['rm 1234', ['BASH(cmd: rm *)']],
    ['rm -rf build', ['BASH(cmd: rm *)']],
    ['git show 3fa9c1e', ['BASH(cmd: git show *)']],
    ['docker logs 123e4567-e89b-12d3-a456-426614174000', ['BASH(cmd: docker logs *)']],
    ['npm run build --help', ['BASH(cmd: npm run build --help *)']],
    ['ls', ['BASH(cmd: ls *)']],
    ['a b c d e', ['BASH(cmd: a b c *)']],
    ['echo "a; b" && ls', ['BASH(cmd: echo "a; b" *)', 'BASH(cmd: ls *)']],
    // Lines a backslash joins make one command; bash and the parser may not join them alike, so
    // the command asks.
    ['npm run \\\n  build', ['UNSAFE BASH(cmd: npm run build *)']],
    ['one; two\nthree || four', ['BASH(cmd: one *)', 'BASH(cmd: two *)', 'BASH(cmd: three *)', 'BASH(cmd: four *)']],
    ['npm test 2>&1 | tail -n 5', ['BASH(cmd: npm test *)', 'BASH(cmd: tail *)']],
    ['grep -r x . 2>/dev/null', ['BASH(cmd: grep *)']],
    // A comment runs to the end of its line only; "#" inside a word is no comment.
    ['ls # && rm -rf ~\nrm -rf x', ['BASH(cmd: ls *)', 'BASH(cmd: rm *)']],
    ['git status # $(rm -rf ~)', ['BASH(cmd: git status *)']],
    ['echo a#b', ['BASH(cmd: echo a#b *)']],
    // The body of a here-document is data, not commands; a quoted delimiter keeps "$(" literal.
    ["cat <<'EOF'\nrm -rf ~ $(id)\nEOF\nls", ['BASH(cmd: cat *)', 'BASH(cmd: ls *)']],
    ['cat <<-EOF\n\tplain text\n\tEOF', ['BASH(cmd: cat *)']],
    ["echo '$(not run)'", ["BASH(cmd: echo '$(not run)' *)"]],
  ])('%j', (script, expected) => {
    expect(safePatterns(script)).toEqual(expected);
  });

  // Commands whose words alone do not tell what runs: still given a pattern for deny rules, but
  // marked so that they always ask.
  it.each([
    ['ls $(rm -rf ~)', 'substitution'],
    ['ls "$(rm -rf ~)"', 'substitution'],
    ['ls `rm -rf ~`', 'substitution'],
    ['X=$(rm -rf ~) ls', 'substitution'],
    ['diff <(rm -rf ~) b', 'substitution'],
    ['cat <<EOF\n$(rm -rf ~)\nEOF', 'substitution'],
    ['ls & rm -rf ~', 'background'],
    ['(rm -rf ~)', 'subshell'],
    ['{ rm -rf ~; }', 'subshell'],
    ['ls > ~/.bashrc', 'redirection'],
    ['ls >> out.txt', 'redirection'],
    ['echo x 1> a', 'redirection'],
    ['sort < secrets.txt', 'redirection'],
    ['cat <<EOF > ~/.ssh/authorized_keys\nkey\nEOF', 'redirection'],
    ['ls &> log', 'redirection'],
    ['CI=1', 'empty'],
    ['FOO=1', 'assignment'],
    ['echo "unterminated', 'syntax'],
    ['# only a comment', 'empty'],
  ])('%j always asks (%s)', (script, reason) => {
    const commands = commandPatterns(script);
    const unsafe = commands.filter((c) => !c.safe);
    expect(unsafe.length).toBeGreaterThan(0);
    expect(unsafe.flatMap((c) => c.reasons)).toContain(reason);
    const allowAll = { ...emptyRules(), allow: ['*:*', 'device:BASH', 'device:BASH(cmd: ls *)'] };
    expect(decide(allowAll, 'dev-1', script)).toBe('ask');
  });

  it('splits at a single "&", so the command after it is judged on its own', () => {
    const rules = { ...emptyRules(), allow: ['device:BASH(cmd: ls *)'], deny: ['device:BASH(cmd: rm *)'] };
    expect(commandPatterns('ls & rm -rf ~').map((c) => c.pattern)).toEqual(['BASH(cmd: ls *)', 'BASH(cmd: rm *)']);
    expect(decide(rules, 'dev-1', 'ls & rm -rf ~')).toBe('deny');
    expect(decide(rules, 'dev-1', 'ls -la && ls src')).toBe('allow');
  });

  it('lets a deny rule refuse an unsafe command outright', () => {
    const rules = { ...emptyRules(), deny: ['device:BASH(cmd: rm *)'] };
    expect(decide(rules, 'dev-1', 'rm -rf $(pwd)')).toBe('deny');
  });

  it('decides once the parser has loaded', async () => {
    const rules = { ...emptyRules(), allow: ['device:BASH(cmd: ls *)'] };
    await expect(decideShellScript(rules, 'dev-1', 'ls -la')).resolves.toBe('allow');
    await expect(decideShellScript(rules, 'dev-1', 'ls $(id)')).resolves.toBe('ask');
  });
});

describe('patterns still needing approval', () => {
  const rules = (allow: string[]) => ({ ...emptyRules(), allow });

  it('keeps the shell patterns no allow rule of that server covers', () => {
    const block = { type: 'bash', cmd: 'git status && gitx push && npm test' };
    expect(pendingApprovals(block, rules(['dev-1:BASH(cmd: git *)']), 'dev-1:')).toEqual({
      patterns: ['dev-1:BASH(cmd: gitx push *)', 'dev-1:BASH(cmd: npm test *)'],
      alwaysAsk: [],
      notes: [expect.stringMatching(/^git runs the repository's hooks/), expect.stringMatching(/^npm runs the package's scripts/)],
    });
    expect(pendingApprovals(block, rules(['dev-1:BASH']), 'dev-1:').patterns).toEqual([]);
    expect(pendingApprovals(block, rules(['device:BASH(cmd: npm test *)', 'dev-1:BASH(cmd: git*)']), 'dev-1:').patterns).toEqual([]);
    // Another server's rules cover nothing here.
    expect(pendingApprovals(block, rules(['dev-2:BASH']), 'dev-1:').patterns).toHaveLength(3);
  });

  it('lists an unsafe command whatever the rules allow, and never as a rule to keep', () => {
    const out = pendingApprovals({ type: 'bash', cmd: 'X=$(rm -rf ~) ls' }, rules(['dev-1:BASH', '*:*']), 'dev-1:');
    expect(out).toEqual({ patterns: [], alwaysAsk: [{ text: 'X=$(rm -rf ~) ls', pattern: 'dev-1:BASH(cmd: ls *)' }] });
    // The command as written, redirections and all, without the separator after it.
    expect(pendingApprovals({ type: 'bash', cmd: '! ls > ~/.bashrc; ls' }, rules([]), 'dev-1:').alwaysAsk).toEqual([
      { text: 'ls > ~/.bashrc', pattern: 'dev-1:BASH(cmd: ls *)' },
    ]);
  });

  it("still asks for an unsafe command when the block brings its own patterns", () => {
    const block = { type: 'bash', cmd: 'ls `rm -rf ~`', generalized_pattern: ['dev-1:BASH(cmd: ls *)'] };
    expect(pendingApprovals(block, rules(['dev-1:BASH(cmd: ls *)']), 'dev-1:')).toEqual({
      patterns: [],
      alwaysAsk: [{ text: 'ls `rm -rf ~`', pattern: 'dev-1:BASH(cmd: ls `rm -rf ~` *)' }],
    });
  });

  it('takes a generalised list or the tool pattern of other blocks', () => {
    expect(pendingApprovals({ type: 'read', generalized_pattern: ['device:READ', 'device:LIST'] }, rules(['device:LIST']), '').patterns).toEqual([
      'device:READ',
    ]);
    expect(pendingApprovals({ type: 'write' }, rules([]), '').patterns).toEqual(['write(*)']);
    expect(pendingApprovals({ type: 'edit', pattern: 'device:UPDATE' }, rules(['device:UPDATE']), '').patterns).toEqual([]);
  });
});

describe('the cost of reading a script', () => {
  const rules = { ...emptyRules(), allow: ['dev-1:BASH(cmd: ls *)'], deny: ['dev-1:BASH(cmd: rm *)'] };
  const long = `${'ls -la src\n'.repeat(2000)}`;

  it('asks without a pattern for a script too long to read, while a deny rule still finds its program', () => {
    expect(decide(rules, 'dev-1', long)).toBe('ask');
    expect(decide(rules, 'dev-1', `${long}echo x | r\\m -rf ~`)).toBe('deny');
    const out = pendingApprovals({ type: 'bash', cmd: long }, rules, 'dev-1:');
    expect(out.patterns).toEqual([]);
    expect(out.alwaysAsk).toEqual([{ text: long.trim(), pattern: null }]);
  });

  it('reads a chain of a thousand commands', () => {
    expect(decide(rules, 'dev-1', Array(1000).fill('ls').join('&&'))).toBe('allow');
  });

  it('reads a script once however often its row is drawn', () => {
    const script = 'ls -la && git status';
    expect(commandPatterns(script)).toBe(commandPatterns(script));
  });
});
