// A terminal on one of the user's machines, in xterm.js. The user edits a command line here and
// Enter runs it on the machine through the device runner, in the terminal's folder; its output
// follows, then the next prompt. "cd" moves the folder (the machine answers where it ended up).
// Only what the user typed runs. Recreated (by its key) whenever the target's device or nonce
// changes.
import '@xterm/xterm/css/xterm.css';
import { useEffect, useRef, useState } from 'react';
import { Terminal } from '@xterm/xterm';
import { FitAddon } from '@xterm/addon-fit';
import { runCommand } from '../../../lib/device';
import { errorText } from '../../../lib/errors';
import { quotePosix } from '../../../lib/shell/quote';
import type { TerminalTarget } from '../stores/collectedPanelStore';
import { commandFor, lineEdit, type LineState } from '../logic/terminalLine';

const RUN_TIMEOUT_MS = 120_000;

export function TerminalView({ target }: { target: TerminalTarget }) {
  const host = useRef<HTMLDivElement>(null);
  const terminal = useRef<Terminal | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    const el = host.current;
    if (!el) return;
    const term = new Terminal({ convertEol: true, cursorBlink: true, fontSize: 13, fontFamily: 'ui-monospace, "DejaVu Sans Mono", monospace', scrollback: 5_000 });
    const fit = new FitAddon();
    term.loadAddon(fit);
    term.open(el);
    terminal.current = term;
    const refit = () => {
      try {
        fit.fit();
      } catch {
        // A hidden panel has no size to fit to.
      }
    };
    refit();
    const ro = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(refit);
    ro?.observe(el);
    let cwd = target.cwd ?? '';
    let line: LineState = { text: '', history: [], at: 0 };
    let running = false;
    let gone = false;
    const prompt = () => term.write(`\x1b[32m${cwd || '~'}\x1b[0m $ `);
    term.writeln(`Connected to ${target.name?.trim() || target.deviceId}`);
    prompt();
    const run = async (typed: string) => {
      const { command, changesFolder } = commandFor(typed, cwd ? quotePosix(cwd) : null);
      running = true;
      setBusy(true);
      try {
        const out = await runCommand({ kind: 'bridge', id: target.deviceId }, command, { timeoutMs: RUN_TIMEOUT_MS });
        if (gone) return;
        if (changesFolder && out.exitCode === 0) cwd = out.stdout.trim().split('\n').pop() || cwd;
        else if (out.stdout) term.write(out.stdout.endsWith('\n') ? out.stdout : `${out.stdout}\n`);
        if (out.exitCode) term.writeln(`\x1b[31m[exit ${out.exitCode}]\x1b[0m`);
      } catch (e) {
        if (!gone) term.writeln(`\x1b[31m${errorText(e)}\x1b[0m`);
      } finally {
        running = false;
        if (!gone) {
          setBusy(false);
          prompt();
        }
      }
    };
    const input = term.onData((data) => {
      if (running) return;
      const step = lineEdit(line, data);
      line = step.state;
      if (step.echo) term.write(step.echo);
      if (step.submit !== null) {
        if (step.submit.trim()) void run(step.submit);
        else prompt();
      }
    });
    return () => {
      gone = true;
      terminal.current = null;
      input.dispose();
      ro?.disconnect();
      term.dispose();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the greeting names the machine as it was when the terminal opened; a rename later starts no new terminal
  }, [target.deviceId, target.cwd]);
  // Every opening, a repeated one on the terminal already shown included, hands it the keyboard:
  // what the user types next is a command line, never a key for the page behind it.
  useEffect(() => {
    terminal.current?.focus();
  }, [target.deviceId, target.cwd, target.focus]);
  return (
    <section className="terminal-view" aria-label="Terminal" aria-busy={busy || undefined}>
      <div className="terminal-screen" ref={host} />
    </section>
  );
}
