// Where the shell puts an account page: loaded on first use.
import { lazy, Suspense } from 'react';
import { ACCOUNT_PAGES, type AccountPageName } from '../utils/accountPages';

export type { AccountPageName };

const AccountPage = lazy(() => import('./AccountPage').then((m) => ({ default: m.AccountPage })));

const NAMES: ReadonlySet<string> = new Set(ACCOUNT_PAGES.map(([p]) => p));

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
