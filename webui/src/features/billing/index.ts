// Account and billing: the plan, billing, usage, team and coupon pages. The pages' code (and the
// payment provider's, which only the card screens load) arrives when one of them is opened; the
// account controls' menu and the plan name are small and come with the shell.
export { AccountPageHost, isAccountPage } from './components/AccountPageHost';
export { AccountLinks } from './components/AccountLinks';
export { usePlanName } from './api/subscription';
