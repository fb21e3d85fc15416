import type { ErrorComponentProps } from '@tanstack/react-router';
import { useLayoutEffect } from 'react';
import { errorText } from '../../lib/errors';
import { takeOverPresign } from '../../lib/presign';

export function RouteError({ error }: ErrorComponentProps) {
  useLayoutEffect(takeOverPresign, []);
  return (
    <main className="status-screen" role="alert">
      <meta name="robots" content="noindex, nofollow" />
      <h1>This page didn’t load</h1>
      <p>Something broke on our side. Reloading usually fixes it.</p>
      <pre>{errorText(error)}</pre>
      <div className="status-actions">
        <button type="button" onClick={() => window.location.reload()}>
          Reload
        </button>
        <button type="button" onClick={() => window.location.assign('/')}>
          Back to home
        </button>
      </div>
    </main>
  );
}
