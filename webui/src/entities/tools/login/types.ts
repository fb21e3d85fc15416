// What a sign-in to a tool on a machine looks like from the screen that drives it.
export type LoginKind = 'none' | 'api-key' | 'device-code' | 'oauth-callback' | 'oauth-paste' | 'oauth-open' | 'interactive';

// A tool's status on a machine, as its status check found it.
export interface ToolStatus {
  installed: boolean;
  authenticated: boolean;
  output: string;
  accounts: string[];
}

// Where a background sign-in stands. `phase`:
//   "starting"    the login is being started on the machine
//   "waiting"     it runs; no link or code yet (a tool that prints none stays here)
//   "browser"     the link (and code) is shown: the user approves in the browser
//   "completing"  a pasted value is being relayed
//   "done"        signed in
//   "failed"      ended without signing in (`error` says why)
//   "cancelled"   the user cancelled
export type SignInPhase = 'starting' | 'waiting' | 'browser' | 'completing' | 'done' | 'failed' | 'cancelled';

export interface SignInState {
  phase: SignInPhase;
  link: string | null;
  code: string | null;
  sessionId: string | null;
  // What the user pastes back, when the tool needs it: a code it reads on its input, or the
  // address its local callback was redirected to.
  paste: 'code' | 'redirect' | null;
  error: string | null;
}

export interface SignInOptions {
  projectId?: string;
  // Opens the sign-in link for the user (a new window).
  openLink?: (url: string) => void;
  // Called with every change of the state.
  onChange?: (state: SignInState) => void;
  // After a successful sign-in or sign-out: the machine's tools are scanned again.
  rescan?: () => Promise<unknown>;
  // What a status check after a sign-in or sign-out found.
  onStatus?: (status: ToolStatus) => void;
}

// A running background sign-in.
export interface SignInHandle {
  state(): SignInState;
  // Relays what the user pasted; resolves null when it completed the sign-in, else the message.
  paste(text: string): Promise<string | null>;
  cancel(): Promise<void>;
  // Resolves with the final state ("done", "failed" or "cancelled").
  done: Promise<SignInState>;
}

// The outcome of a sign-in with typed values, or of a sign-out: null on success, else the message.
export type SignInOutcome = string | null;
