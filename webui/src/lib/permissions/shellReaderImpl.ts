// The reader itself: mvdan/sh built to JavaScript, with the script reader, the generaliser and
// the decision over its trees. Only loadShellReader imports this module.
import mvdan from 'mvdan-sh';
import type { CommandPattern } from './commandPattern';
import { readAndDecide, scriptPatterns } from './decision';
import type { Decision, MatchContext, PermissionRules } from './rules';
import { shellSyntaxOf } from './shellSyntax';

const sx = shellSyntaxOf(mvdan.syntax);

// Each script is read once: the chat draws its approval rows again and again.
const KEPT = 64;
const kept = new Map<string, CommandPattern[]>();
function patterns(script: string): CommandPattern[] {
  let out = kept.get(script);
  if (out) kept.delete(script);
  else out = scriptPatterns(sx, script);
  kept.set(script, out);
  if (kept.size > KEPT) kept.delete(kept.keys().next().value!);
  return out;
}

// Typed here rather than against ShellReader, which is declared by the one module that loads
// this one: loadShellReader checks that the two match.
export const shellReader = {
  patterns,
  decide: (rules: PermissionRules, server: string, script: string, ctx?: MatchContext, fallback?: Decision): Decision =>
    readAndDecide(sx, rules, server, script, ctx, fallback).decision,
};
