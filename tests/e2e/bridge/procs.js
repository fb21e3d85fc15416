// What runs on this machine as /proc shows it: the processes an agent started (its
// descendants, and the sessions and groups they lead) and whether any of them is still alive.
import fs from 'node:fs';

function stat(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
    // The command name may hold blanks and parentheses: the fields resume after the last ')'.
    const [state, ppid, pgrp, session] = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { pid, state, ppid: Number(ppid), pgrp: Number(pgrp), session: Number(session) };
  } catch {
    return null;
  }
}

function cmdline(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0').join(' ').trim();
  } catch {
    return '';
  }
}

export function processes() {
  return fs
    .readdirSync('/proc')
    .filter((n) => /^\d+$/.test(n))
    .map((n) => stat(Number(n)))
    .filter(Boolean)
    .map((p) => ({ ...p, cmd: cmdline(p.pid) }));
}

// Every descendant of `root` (not itself): the processes it started and theirs.
export function descendants(root) {
  const all = processes();
  const found = [];
  const queue = [root];
  while (queue.length) {
    const parent = queue.shift();
    for (const p of all) {
      if (p.ppid === parent) {
        found.push(p);
        queue.push(p.pid);
      }
    }
  }
  return found;
}

// What the agent `root` made: its descendants' pids, and the sessions and groups they are in
// other than the agent's own (which the test shares).
export function madeBy(root) {
  const self = stat(root);
  const procs = descendants(root);
  const groups = new Set();
  for (const p of procs) {
    if (p.session !== self.session) groups.add(p.session);
    if (p.pgrp !== self.pgrp) groups.add(p.pgrp);
  }
  return { pids: new Set(procs.map((p) => p.pid)), groups, procs };
}

// The live (not zombie) processes that are one of `made`'s pids or sit in one of its sessions
// or groups.
export function leftOf(made) {
  return processes().filter(
    (p) => p.state !== 'Z' && (made.pids.has(p.pid) || made.groups.has(p.session) || made.groups.has(p.pgrp)),
  );
}

export const describe = (procs) => procs.map((p) => `${p.pid} (session ${p.session}, group ${p.pgrp}): ${p.cmd}`).join('\n');
