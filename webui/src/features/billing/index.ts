// Account and billing: the plan, billing, usage, team and coupon pages. The pages' code (and the
// payment provider's, which only the card screens load) arrives when one of them is opened.
export { AccountPageHost, isAccountPage } from './components/AccountPageHost';
