// The account pages in the order every list of them shows. The mobile shell sells no plans, so
// it has no plan or billing page.
import { isMobileShell } from '../../../lib/desktop/setting';

export type AccountPageName = 'plan' | 'billing' | 'usage' | 'team' | 'coupon';

export const ACCOUNT_PAGES: readonly (readonly [AccountPageName, string])[] = [
  ['plan', 'Plan'],
  ['billing', 'Billing'],
  ['usage', 'Usage'],
  ['team', 'Team'],
  ['coupon', 'Coupon'],
];

export function offeredAccountPages(): readonly (readonly [AccountPageName, string])[] {
  return isMobileShell() ? ACCOUNT_PAGES.filter(([p]) => p !== 'plan' && p !== 'billing') : ACCOUNT_PAGES;
}
