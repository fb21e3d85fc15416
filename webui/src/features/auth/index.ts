// Sign-in's screens: the dialog and the account-switch question. What they drive is entities/auth.
export { AccountSwitchQuestion } from './AccountSwitchQuestion';
export { SignInDialog } from './SignInDialog';
