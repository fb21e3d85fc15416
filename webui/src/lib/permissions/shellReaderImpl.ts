// The reader itself: mvdan/sh built to JavaScript, with the script reader, the generaliser and
// the decision over its trees. Only loadShellReader imports this module.
import mvdan from 'mvdan-sh';
import type { CommandPattern } from './commandPattern';
import { readAndDecide, scriptPatterns } from './decision';
import type { ShellReader } from './shellReader';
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

export const shellReader: ShellReader = {
  patterns,
  decide: (rules, server, script, ctx, fallback) => readAndDecide(sx, rules, server, script, ctx, fallback).decision,
};
