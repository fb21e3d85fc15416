// Signing a tool in through its own login command: the form that is open, the running sign-in
// (a device code, a browser page, a hint for the terminal) and its end; a connector's window
// starts it at once.
import { useEffect, useRef, useState } from 'react';
import { startSignIn, type SignInHandle, type SignInState, type ToolEntry, type ToolState, type ToolStatus } from '../../../entities/tools';
import { errorText } from '../../../lib/errors';
import type { SignInForm } from '../logic/signInForm';
import type { PanelMachine } from '../../../entities/connections';

export interface ToolSignInDeps {
  machine: PanelMachine;
  toolKey: string;
  entry: ToolEntry;
  projectId: string | undefined;
  formKind: SignInForm;
  check(): Promise<ToolStatus | null>;
  rescan(): Promise<unknown>;
  onConnected?: (connected: boolean) => void;
}

// Where a connector's own sign-in window takes over: what is known of the tool so far.
export interface AutoStart {
  enabled: boolean | undefined;
  live: ToolState | undefined;
  status: ToolStatus | null;
  installed: boolean;
  signedIn: boolean;
}

export interface ToolSignIn {
  form: boolean;
  setForm(open: boolean): void;
  // The running sign-in's state, or the failed one's; null when none.
  signIn: SignInState | null;
  running: boolean;
  begin(): void;
  cancel(): void;
  paste(text: string): Promise<string | null>;
  // Checks the tool again after a sign-in and tells the placement whether it is connected.
  afterSignIn(): Promise<void>;
}

export function useToolSignIn(deps: ToolSignInDeps, auto: AutoStart): ToolSignIn {
  const { machine, toolKey, entry, projectId, formKind, check, rescan, onConnected } = deps;
  const [form, setForm] = useState(false);
  const [signIn, setSignIn] = useState<SignInState | null>(null);
  const handle = useRef<SignInHandle | null>(null);
  const started = useRef(false);
  useEffect(() => () => void handle.current?.cancel().catch(() => {}), []);

  const afterSignIn = async () => {
    const s = await check();
    onConnected?.(!!s?.authenticated);
  };

  const begin = () => {
    setForm(true);
    setSignIn(null);
    if (formKind !== 'device-code' && formKind !== 'browser' && formKind !== 'terminal-hint') return;
    try {
      const h = startSignIn(machine, toolKey, entry, {
        projectId,
        openLink: (url) => window.open(url, '_blank', 'noopener'),
        onChange: setSignIn,
        rescan,
      });
      handle.current = h;
      setSignIn(h.state());
      void h.done.then(async (end) => {
        handle.current = null;
        setSignIn(end.phase === 'failed' ? end : null);
        setForm(false);
        if (end.phase === 'done') await afterSignIn();
      });
    } catch (e) {
      setForm(false);
      setSignIn({ phase: 'failed', link: null, code: null, sessionId: null, paste: null, error: errorText(e) });
    }
  };

  // A connector's window starts the sign-in of an installed tool at once; installing waits for
  // the user's click.
  useEffect(() => {
    if (!auto.enabled || started.current || (!auto.live && !auto.status)) return;
    started.current = true;
    if (auto.installed && !auto.signedIn && entry.loginCmd) begin();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the sign-in starts once, when the tool's state is first known
  }, [auto.enabled, auto.live, auto.status]);

  const cancel = () => {
    void handle.current?.cancel().catch(() => {});
    handle.current = null;
    setSignIn(null);
    setForm(false);
  };

  return {
    form,
    setForm,
    signIn,
    running: !!handle.current,
    begin,
    cancel,
    paste: (text) => handle.current?.paste(text) ?? Promise.resolve(null),
    afterSignIn,
  };
}
