// The signed-in user: the auth client, the user's record and settings (in the query cache), the
// session's store, the sign-in steps, the sign-in dialog's state and the session's end. The
// screens that show them are features/auth.
export { authClient, readSession, startSessionRead, type AuthClient, type SessionUser } from './authClient';
export { useAuthStore, LAST_BOARD_KEY, BOARD_LAYOUT_LAST_KEY } from './authStore';
export { currentSettings, currentUser, setUserRecord, subscribeUserRecord, useAppUser, useUserSettings, type UserRecord } from './userRecord';
export {
  AUTH_SUCCESS_KEY,
  BrowserNotOpenedError,
  completeEmailCode,
  completeEmailLink,
  completeOneTimeToken,
  desktopSignIn,
  NO_COOKIE_TEXT,
  sendEmailCode,
  serverMessage,
  startGuestSession,
} from './signIn';
export { useAccountSwitch } from './accountSwitch';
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
