// The shell approval bench's page: the approval reader deciding a script, beside a plain split
// of the same text into lines and words. Driven from bench/shell_approval.mjs.
import { loadShellReader, type ShellReader } from '../../src/lib/permissions';

const RULES = {
  allow: ['dev-1:BASH(cmd: git status *)', 'dev-1:BASH(cmd: ls *)', 'dev-1:BASH(cmd: npm test *)'],
  ask: [],
  deny: ['dev-1:BASH(cmd: rm *)', 'dev-1:BASH(cmd: pwn *)'],
};

let reader: ShellReader | null = null;

declare global {
  interface Window {
    bench: { decide(script: string): { ms: number; decision: string }; split(script: string): number };
  }
}

window.bench = {
  decide(script) {
    const start = performance.now();
    const decision = reader!.decide(RULES, 'dev-1', script);
    return { ms: performance.now() - start, decision };
  },
  split(script) {
    const start = performance.now();
    let words = 0;
    for (const line of script.split('\n')) words += line.split(/\s+/).filter(Boolean).length;
    if (words < 0) throw new Error('unreachable');
    return performance.now() - start;
  },
};

void loadShellReader().then((r) => {
  reader = r;
  document.title = 'ready';
});
