// Catches render errors; a stale script chunk reloads the page once, anything else shows the
// error screen. In the desktop shell the error screen also offers a pending update, since an
// update is often what mends it.
import { Component, useEffect, useState, type ErrorInfo, type ReactNode } from 'react';
import { useStore } from 'zustand';
import { createLogger } from '../lib/logger';
import { reloadForStaleChunk } from '../lib/staleChunk';
import { takeOverPresign } from '../lib/presign';
import { isDesktop } from '../lib/desktop/setting';
import { createUpdateFlow, type UpdateFlow } from '../lib/desktop/updateFlow';
import { ProgressBar } from './ProgressBar';

const log = createLogger('app');

function resetAppData() {
  try {
    localStorage.clear();
    sessionStorage.clear();
  } catch {
    /* storage disabled */
  }
  window.location.assign('/');
}

// The update part of the error screen; `busy` while installing or restarting.
function ErrorScreenUpdate({ flow }: { flow: UpdateFlow }) {
  const s = useStore(flow.store);
  const install = () => void flow.install().catch((e: unknown) => log.error('Update failed:', e));
  switch (s.phase) {
    case 'available':
      return (
        <button type="button" className="primary" onClick={install}>
          Update to v{s.update.version}
        </button>
      );
    case 'failed':
      return (
        <>
          <p className="error-screen-note">Update failed: {s.message}</p>
          <button type="button" className="primary" onClick={install}>
            Retry update to v{s.update.version}
          </button>
        </>
      );
    case 'installing': {
      const text = s.percent >= 100 ? 'Installing update…' : `Downloading v${s.update.version}… ${s.percent}%`;
      return (
        <div className="error-screen-update">
          <p>{text}</p>
          <ProgressBar label={text} percent={s.percent} />
        </div>
      );
    }
    case 'restarting':
      return <p>Update ready — restarting…</p>;
    default:
      return null;
  }
}

function ErrorScreen({ error }: { error: Error }) {
  const [flow] = useState(() => (isDesktop() ? createUpdateFlow() : null));
  const phase = useStore(flow?.store ?? idleStore, (s) => s.phase);
  useEffect(() => {
    flow?.check().catch((e: unknown) => log.error('Update check failed:', e));
  }, [flow]);
  const busy = phase === 'installing' || phase === 'restarting';
  return (
    <div className="error-screen" role="alert">
      <h1>Something went wrong</h1>
      <pre>{error.message}</pre>
      {flow ? <ErrorScreenUpdate flow={flow} /> : null}
      {busy ? null : (
        <>
          <div className="status-actions">
            <button type="button" onClick={() => window.location.reload()}>
              Reload Application
            </button>
            <button type="button" onClick={() => window.location.assign('/')}>
              Return to Home
            </button>
          </div>
          <a
            href="/"
            className="error-screen-reset"
            onClick={(e) => {
              e.preventDefault();
              resetAppData();
            }}
          >
            Reset app data
          </a>
        </>
      )}
    </div>
  );
}

const idleStore = createUpdateFlow().store;

export class ErrorBoundary extends Component<{ children: ReactNode }, { error: Error | null }> {
  state: { error: Error | null } = { error: null };

  static getDerivedStateFromError(error: Error) {
    return { error };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    log.error('Error caught by ErrorBoundary:', error, info.componentStack);
    reloadForStaleChunk(error.message);
    // The error screen is drawn where the start document's sign-in screen would cover it.
    takeOverPresign();
  }

  render() {
    const { error } = this.state;
    return error ? <ErrorScreen error={error} /> : this.props.children;
  }
}
