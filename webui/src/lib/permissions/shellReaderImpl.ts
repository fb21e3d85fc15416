// The reader itself: mvdan/sh built to JavaScript, with the script reader, the generaliser and
// the decision over its trees. Only loadShellReader imports this module.
import mvdan from 'mvdan-sh';
import { commandPatterns } from './commandPattern';
import { decideScript } from './decision';
import type { ShellReader } from './shellReader';
import { shellSyntaxOf } from './shellSyntax';

const sx = shellSyntaxOf(mvdan.syntax);

export const shellReader: ShellReader = {
  patterns: (script) => commandPatterns(sx, script),
  decide: (rules, server, script, ctx, fallback) => decideScript(sx, rules, server, script, ctx, fallback),
};
