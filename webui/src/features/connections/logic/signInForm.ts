// Which sign-in form a tool's card shows, and the one button it offers before a sign-in starts.
export type SignInForm = 'none' | 'terminal-hint' | 'agent-assisted' | 'credentials' | 'device-code' | 'browser';

export interface SignInTool {
  loginCmd?: string;
  loginTerminalHint?: string;
  loginNoBrowser?: boolean;
  // The tool's login kind: "api-key", "device-code", "oauth-callback", ...
  kind: string | null;
}

export function chooseSignInForm(t: SignInTool): SignInForm {
  if (!t.loginCmd) return 'none';
  if (t.loginTerminalHint) return t.loginNoBrowser ? 'terminal-hint' : 'agent-assisted';
  if (t.kind === 'api-key') return 'credentials';
  if (t.kind === 'device-code') return 'device-code';
  return 'browser';
}

export function connectButtonLabel(o: { busy: boolean; signedIn: boolean; hasAccount: boolean; signInWith?: string; label: string }): string {
  if (o.busy) return 'Connecting…';
  if (o.hasAccount || o.signedIn) return '+ Add account';
  return o.signInWith || `Connect ${o.label} →`;
}

export const fieldInputName = (name: string) => `qlm-${name}`;
export const fieldPlaceholder = (name: string) => (name === 'url' ? 'https://example.com' : undefined);

export type BrowserPhase = 'completing' | 'waiting-no-browser' | 'starting' | 'waiting-link' | 'browser' | 'waiting';

export function browserStatusLine(phase: BrowserPhase, label: string, needsPaste: boolean): string {
  switch (phase) {
    case 'completing':
      return `Completing ${label} sign-in…`;
    case 'waiting-no-browser':
      return `Waiting for ${label} — keep it open with the MCP server started…`;
    case 'starting':
      return `Starting ${label} sign-in…`;
    case 'waiting-link':
      return `Waiting for ${label} to hand us a sign-in link…`;
    case 'browser':
      return needsPaste ? 'Approve in the tab that opened, then paste below.' : 'Approve in the tab that opened.';
    default:
      return 'Waiting for authorization…';
  }
}

export const pastePlaceholder = (stdinPaste: boolean) => (stdinPaste ? 'Confirmation code' : 'Redirect URL');
