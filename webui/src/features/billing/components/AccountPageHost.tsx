// Where the shell puts an account page: loaded on first use.
import { lazy, Suspense } from 'react';
import type { AccountPageName } from './AccountPage';

export type { AccountPageName };

const AccountPage = lazy(() => import('./AccountPage').then((m) => ({ default: m.AccountPage })));

const NAMES: ReadonlySet<string> = new Set(['plan', 'billing', 'usage', 'team', 'coupon']);

export function isAccountPage(page: string | null | undefined): page is AccountPageName {
  return !!page && NAMES.has(page);
}

export function AccountPageHost({ page }: { page: AccountPageName }) {
  return (
    <Suspense
      fallback={
        <p className="loading-text account-loading" role="status">
          Loading…
        </p>
      }
    >
      <AccountPage page={page} />
    </Suspense>
  );
}
