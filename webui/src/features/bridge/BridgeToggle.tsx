// The "Connect PC" toggle: shows the bridge supervisor's state and starts or stops the bridge.
// Desktop application only; it renders nothing elsewhere.
import { useEffect, useState } from 'react';
import { ConfirmDialog } from '../../components/ui/confirm-dialog';
import { DropdownMenuItem } from '../../components/ui/dropdown-menu';
import { createLogger } from '../../lib/logger';
import { isDesktop } from '../../lib/desktop/setting';
import { getBridgeStatus, startBridge, stopBridge, subscribeBridgeStatus, type BridgeStatus } from './bridge';

const log = createLogger('bridge-toggle');

export const TOGGLE_VIEW: Record<BridgeStatus, { label: string; dot: string; enabled: boolean }> = {
  disconnected: { label: 'Connect PC', dot: 'dot-muted', enabled: true },
  connecting: { label: 'Connecting…', dot: 'dot-connecting', enabled: false },
  connected: { label: 'Disconnect PC', dot: 'dot-connected', enabled: true },
};

function useBridgeStatus(): BridgeStatus {
  const [status, setStatus] = useState<BridgeStatus>(getBridgeStatus());
  useEffect(() => subscribeBridgeStatus(setStatus), []);
  return status;
}

function ConfirmDisconnect({ onCancel, onConfirm }: { onCancel: () => void; onConfirm: () => void }) {
  return (
    <ConfirmDialog title="Disconnect this PC?" confirmLabel="Disconnect" onCancel={onCancel} onConfirm={onConfirm}>
      <p>
        Your agents lose access to this machine, so you can no longer read or edit your local files or run commands here
        with them, and running todos that need this PC will stop. Nothing is deleted. Click Connect PC to bring it back.
      </p>
    </ConfirmDialog>
  );
}

function PcIcon({ dot }: { dot: string }) {
  return (
    <span className="bridge-icon" aria-hidden="true">
      <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.4">
        <rect x="1.5" y="2.5" width="13" height="8.5" rx="1" />
        <path d="M5.5 14h5M8 11v3" />
      </svg>
      <span className={`bridge-dot ${dot}`} />
    </span>
  );
}

// Two forms: the sidebar footer's button (the label as its tooltip) and the user menu's entry
// (the menu stays open while the confirmation is shown; `onConfirming` tells the menu so).
export function BridgeToggle({
  variant = 'button',
  onConfirming,
}: {
  variant?: 'button' | 'menu';
  onConfirming?: (shown: boolean) => void;
}) {
  const status = useBridgeStatus();
  const [confirming, setConfirmingState] = useState(false);
  if (!isDesktop()) return null;
  const setConfirming = (shown: boolean) => {
    setConfirmingState(shown);
    onConfirming?.(shown);
  };
  const view = TOGGLE_VIEW[status];
  const activate = () => {
    const now = getBridgeStatus();
    log.info(`toggle clicked (status=${now})`);
    if (now === 'disconnected') startBridge().catch((err) => log.error('toggle action failed', err));
    else setConfirming(true);
  };
  return (
    <>
      {variant === 'menu' ? (
        <DropdownMenuItem
          data-status={status}
          disabled={!view.enabled}
          className="menu-item bridge-toggle-item"
          onSelect={(e) => {
            e.preventDefault();
            activate();
          }}
        >
          <PcIcon dot={view.dot} />
          <span>{view.label}</span>
        </DropdownMenuItem>
      ) : (
        <button type="button" data-status={status} disabled={!view.enabled} onClick={activate} className="bridge-toggle" title={view.label} aria-label={view.label}>
          <PcIcon dot={view.dot} />
        </button>
      )}
      {confirming ? (
        <ConfirmDisconnect
          onCancel={() => setConfirming(false)}
          onConfirm={() => {
            setConfirming(false);
            stopBridge().catch((err) => log.error('toggle action failed', err));
          }}
        />
      ) : null}
    </>
  );
}
