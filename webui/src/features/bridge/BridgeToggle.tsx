// The "Connect PC" toggle: shows the bridge supervisor's state and starts or stops the bridge.
// Desktop application only; it renders nothing elsewhere.
import { useEffect, useState, type MouseEvent } from 'react';
import { ConfirmDialog } from '../../components/ui/confirm-dialog';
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
// (the menu stays open while the confirmation is shown).
export function BridgeToggle({ variant = 'button' }: { variant?: 'button' | 'menu' }) {
  const status = useBridgeStatus();
  const [confirming, setConfirming] = useState(false);
  if (!isDesktop()) return null;
  const view = TOGGLE_VIEW[status];
  const activate = (e: MouseEvent) => {
    if (variant === 'menu') e.stopPropagation();
    const now = getBridgeStatus();
    log.info(`toggle clicked (status=${now})`);
    if (now === 'disconnected') startBridge().catch((err) => log.error('toggle action failed', err));
    else setConfirming(true);
  };
  const common = { type: 'button' as const, 'data-status': status, disabled: !view.enabled, onClick: activate };
  return (
    <>
      {variant === 'menu' ? (
        <button {...common} role="menuitem" className="menu-item bridge-toggle-item">
          <PcIcon dot={view.dot} />
          <span>{view.label}</span>
        </button>
      ) : (
        <button {...common} className="bridge-toggle" title={view.label} aria-label={view.label}>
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
