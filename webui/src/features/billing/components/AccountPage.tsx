// The account pages under one heading, with links between them.
import { Link } from '@tanstack/react-router';
import { ACCOUNT_PAGES, offeredAccountPages, type AccountPageName } from '../utils/accountPages';
import { BillingPage } from './BillingPage';
import { CouponPage } from './CouponPage';
import { PlanPage } from './PlanPage';
import { TeamPage } from './TeamPage';
import { UsagePage } from './UsagePage';

export type { AccountPageName };

const SCREENS: Record<AccountPageName, () => React.JSX.Element> = {
  plan: PlanPage,
  billing: BillingPage,
  usage: UsagePage,
  team: TeamPage,
  coupon: CouponPage,
};

export function AccountPage({ page }: { page: AccountPageName }) {
  const Screen = SCREENS[page];
  const pages = offeredAccountPages();
  const title = ACCOUNT_PAGES.find(([p]) => p === page)![1];
  return (
    <div className="account-page">
      <header className="account-header">
        <h1>{title}</h1>
        <nav className="account-nav" aria-label="Account pages">
          {pages.map(([p, label]) => (
            <Link key={p} to={`/${p}`} aria-current={p === page ? 'page' : undefined}>
              {label}
            </Link>
          ))}
        </nav>
      </header>
      <Screen />
    </div>
  );
}
