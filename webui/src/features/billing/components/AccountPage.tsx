// The account pages under one heading, with links between them. The mobile shell sells no
// plans, so it has no plan or billing page.
import { Link } from '@tanstack/react-router';
import { isMobileShell } from '../../../lib/desktop/setting';
import { BillingPage } from './BillingPage';
import { CouponPage } from './CouponPage';
import { PlanPage } from './PlanPage';
import { TeamPage } from './TeamPage';
import { UsagePage } from './UsagePage';

export type AccountPageName = 'plan' | 'billing' | 'usage' | 'team' | 'coupon';

const PAGES: [AccountPageName, string][] = [
  ['plan', 'Plan'],
  ['billing', 'Billing'],
  ['usage', 'Usage'],
  ['team', 'Team'],
  ['coupon', 'Coupon'],
];

const SCREENS: Record<AccountPageName, () => React.JSX.Element> = {
  plan: PlanPage,
  billing: BillingPage,
  usage: UsagePage,
  team: TeamPage,
  coupon: CouponPage,
};

export function AccountPage({ page }: { page: AccountPageName }) {
  const Screen = SCREENS[page];
  const pages = isMobileShell() ? PAGES.filter(([p]) => p !== 'plan' && p !== 'billing') : PAGES;
  const title = PAGES.find(([p]) => p === page)![1];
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
