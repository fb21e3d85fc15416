// Sign-in: the auth client, the signed-in user's record and settings, their store, the sign-in steps and the dialog.
export { authClient, readSession, type AuthClient, type SessionUser } from './authClient';
export { useAuthStore, LAST_BOARD_KEY, BOARD_LAYOUT_LAST_KEY } from './authStore';
export { currentSettings, currentUser, setUserRecord, subscribeUserRecord, useAppUser, useUserSettings, type UserRecord } from './userRecord';
export { AUTH_SUCCESS_KEY, completeEmailCode, completeEmailLink, completeOneTimeToken, startGuestSession } from './signIn';
export { AccountSwitchQuestion } from './AccountSwitchQuestion';
export { SignInDialog } from './SignInDialog';
export { closeSignInDialog, LINK_FAILED, openSignInDialog, showSignInError, useSignInDialog } from './signInDialog';
export {
  acknowledgeSessionEnd,
  checkSession,
  installSessionWatch,
  markSessionEnded,
  rememberSignedIn,
  SESSION_ENDED_TEXT,
  signOut,
  useSessionEnd,
  wasSignedIn,
} from './sessionEnd';
