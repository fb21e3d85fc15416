// The terminal on one of the user's machines: the plainest form, which names the machine and
// folder; recreated (by its key) whenever the target's device or nonce changes.
import type { TerminalTarget } from '../stores/collectedPanelStore';

export function TerminalView({ target }: { target: TerminalTarget }) {
  return (
    <section className="terminal-view" aria-label="Terminal">
      <pre className="terminal-screen">{`${target.deviceId}${target.cwd ? `:${target.cwd}` : ''} $ `}</pre>
    </section>
  );
}
