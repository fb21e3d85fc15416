// The pages outside the application's providers, and so outside the sign-in gate: they never
// read the session.
export const BROWSER_PATH = '/browser';
export const THINKING_ORBS_PATH = '/thinking-orbs';

export function outsideSignInGate(pathname: string): boolean {
  const path = pathname.replace(/\/+$/, '');
  return path === BROWSER_PATH || path === THINKING_ORBS_PATH;
}
