// The installer window: the live log of one tool operation. Closing it (or "Continue in
// background") leaves the operation running; the tool reopens it.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Dialog } from '../../../components/ui/dialog';
import { errorText } from '../../../lib/errors';
import { cancelToolOp, fixWithAi, toolEntry, useToolOpRegistry, type ToolOperation, type ToolOpKind } from '../../../entities/tools';
import '../tools.css';

const RUNNING_TITLE: Record<ToolOpKind, string> = { install: 'Installing…', update: 'Updating…', uninstall: 'Uninstalling…', forget: 'Forgetting…' };

const DONE: Record<ToolOpKind, string> = { install: 'installed', update: 'updated', uninstall: 'uninstalled', forget: 'forgotten' };

function heading(op: ToolOperation): string {
  if (op.status === 'installing') return RUNNING_TITLE[op.kind];
  const label = toolEntry(op.toolKey)?.label ?? op.toolKey;
  return op.status === 'success' ? `${label} ${DONE[op.kind]}` : `${label}: ${op.kind} failed`;
}

// Follows the end of the log unless the reader scrolled up.
function useFollowEnd(text: string) {
  const ref = useRef<HTMLPreElement>(null);
  const atEnd = useRef(true);
  useLayoutEffect(() => {
    const el = ref.current;
    if (el && atEnd.current) el.scrollTop = el.scrollHeight;
  }, [text]);
  const onScroll = () => {
    const el = ref.current;
    if (el) atEnd.current = el.scrollHeight - el.scrollTop - el.clientHeight < 8;
  };
  return { ref, onScroll };
}

function ToolOpLog({ op }: { op: ToolOperation }) {
  const follow = useFollowEnd(op.output);
  const empty = op.status === 'installing' ? 'Waiting for output…' : 'No output.';
  return (
    <pre className="tool-op-log" role="log" aria-label="Terminal output" tabIndex={0} ref={follow.ref} onScroll={follow.onScroll}>
      {op.output || <span className="tool-op-log-empty">{empty}</span>}
    </pre>
  );
}

function ToolOpDialog({ op, deviceName }: { op: ToolOperation; deviceName: string }) {
  const close = () => useToolOpRegistry.getState().closeWindow(op.id);
  const [cancelling, setCancelling] = useState(false);
  const [cancelError, setCancelError] = useState<string | null>(null);
  const running = op.status === 'installing';
  useEffect(() => setCancelling(false), [running]);
  const cancel = async () => {
    setCancelling(true);
    setCancelError(null);
    try {
      await cancelToolOp(op.id);
    } catch (e) {
      setCancelError(errorText(e));
      setCancelling(false);
    }
  };
  return (
    <Dialog title={heading(op)} onClose={close} className="tool-op-dialog">
      <p className="tool-op-subject">{running ? `${toolEntry(op.toolKey)?.label ?? op.toolKey} on ${deviceName}` : `On ${deviceName}`}</p>
      {running ? (
        <div className="tool-op-intro">
          {op.kind === 'install' || op.kind === 'update' ? <p className="dialog-text">Installation might take ~10 seconds.</p> : null}
          <p className="dialog-text">Live terminal output. You can continue in the background and reopen the log from the tool.</p>
        </div>
      ) : null}
      {op.notice ? (
        <p className="tool-op-notice" role="status">
          {op.notice}
        </p>
      ) : null}
      {op.status === 'error' && op.error ? (
        <p className="tool-op-error" role="alert">
          {op.error}
        </p>
      ) : null}
      {cancelError ? (
        <p className="tool-op-error" role="alert">
          {cancelError}
        </p>
      ) : null}
      <ToolOpLog op={op} />
      <div className="dialog-buttons">
        {running ? (
          <>
            <button type="button" onClick={cancel} disabled={cancelling}>
              {cancelling ? 'Cancelling…' : 'Cancel'}
            </button>
            <button type="button" className="primary" onClick={close} data-autofocus>
              Continue in background
            </button>
          </>
        ) : (
          <>
            {op.status === 'error' ? (
              <button
                type="button"
                onClick={() => {
                  close();
                  fixWithAi(op, deviceName);
                }}
              >
                Fix with AI
              </button>
            ) : null}
            <button type="button" className="primary" onClick={close} data-autofocus>
              Done
            </button>
          </>
        )}
      </div>
    </Dialog>
  );
}

// Mounted once by the workspace; shows the operation the registry has open, if any.
export function ToolOpWindow() {
  const op = useToolOpRegistry((s) => (s.windowOpId ? s.ops[s.windowOpId] : undefined));
  const machine = useToolOpRegistry((s) => (op ? s.machines[op.hostId] : undefined));
  if (!op) return null;
  return <ToolOpDialog key={op.id} op={op} deviceName={machine?.name || 'this device'} />;
}
