// Catches render errors; a stale script chunk reloads the page once, anything else shows the
// error screen.
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { createLogger } from '../lib/logger';
import { reloadForStaleChunk } from '../lib/staleChunk';

const log = createLogger('app');

export class ErrorBoundary extends Component<{ children: ReactNode }, { error: Error | null }> {
  state: { error: Error | null } = { error: null };

  static getDerivedStateFromError(error: Error) {
    return { error };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    log.error('Error caught by ErrorBoundary:', error, info.componentStack);
    reloadForStaleChunk(error.message);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="error-screen" role="alert">
        <h1>Something went wrong</h1>
        <pre>{error.message}</pre>
        <button type="button" onClick={() => window.location.reload()}>
          Reload Application
        </button>
        <button type="button" onClick={() => window.location.assign('/')}>
          Return to Home
        </button>
        <a
          href="/"
          onClick={(e) => {
            e.preventDefault();
            try {
              localStorage.clear();
              sessionStorage.clear();
            } catch {
              /* storage disabled */
            }
            window.location.assign('/');
          }}
        >
          Reset app data
        </a>
      </div>
    );
  }
}
