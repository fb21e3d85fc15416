// The pieces every account page is built of: a titled section, and what a section shows while
// its data loads or after it failed to.
import type { ReactNode } from 'react';
import { errorText } from '../../../lib/errors';

export function Section({ id, title, actions, children }: { id: string; title: string; actions?: ReactNode; children: ReactNode }) {
  return (
    <section className="account-section" aria-labelledby={`${id}-title`}>
      <div className="account-section-head">
        <h2 id={`${id}-title`}>{title}</h2>
        {actions}
      </div>
      {children}
    </section>
  );
}

export function Loading({ label }: { label: string }) {
  return (
    <p className="loading-text" role="status">
      {label}
    </p>
  );
}

export function Failed({ what, error, retry }: { what: string; error: unknown; retry?: () => void }) {
  return (
    <div className="inline-error" role="alert">
      <span>
        {what}: {errorText(error)}
      </span>
      {retry ? (
        <button type="button" onClick={retry}>
          Retry
        </button>
      ) : null}
    </div>
  );
}

// A query's three states in one place: loading, failed (with a retry), or its content.
export function QueryView<T>({
  query,
  what,
  children,
}: {
  query: { data: T | undefined; isPending: boolean; isError: boolean; error: unknown; refetch: () => unknown };
  what: string;
  children: (data: T) => ReactNode;
}) {
  if (query.isPending) return <Loading label={`Loading ${what.toLowerCase()}…`} />;
  if (query.isError || query.data === undefined) return <Failed what={`${what} did not load`} error={query.error} retry={() => void query.refetch()} />;
  return <>{children(query.data)}</>;
}

export function formatDate(ms: number | string): string {
  return new Date(ms).toLocaleDateString('en-US', { year: 'numeric', month: 'short', day: 'numeric' });
}

export function formatDateTime(ms: number | string): string {
  return new Date(ms).toLocaleString('en-US', { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' });
}
