// One tool on one machine: whether it is there and signed in, installing or updating it, its
// sign-in form and its accounts.
import { useEffect, useRef, useState } from 'react';
import {
  accountsOf,
  checkToolStatus,
  installAvailability,
  loginKind,
  loginPlaceholders,
  reopenToolOp,
  rescanTools,
  runToolOp,
  signInWithValues,
  signOut,
  startSignIn,
  toolStateOf,
  toolStatusLabel,
  useMachineTools,
  useToolOp,
  type SignInHandle,
  type SignInState,
  type ToolEntry,
  type ToolState,
  type ToolStatus,
} from '../../../entities/tools';
import { mainButtonLabel } from '../logic/buttonLabel';
import { isNewer, npmLatest } from '../logic/npmLatest';
import { setupRequest } from '../logic/prompts';
import { errorText } from '../../../lib/errors';
import { chooseSignInForm, connectButtonLabel } from '../logic/signInForm';
import type { PanelContext, PanelMachine } from '../../../entities/connections';
import { Accounts } from './Accounts';
import { AgentSetup, BrowserSignIn, CredentialsForm, DeviceCodeForm, type CheckResult } from './SignInForms';
import { InlineError } from '../../../components/InlineError';
import { ToolRemoval } from './ToolRemoval';

const safe = <T,>(fn: () => T, fallback: T): T => {
  try {
    return fn();
  } catch {
    return fallback;
  }
};

function useLatest(entry: ToolEntry) {
  const [latest, setLatest] = useState<string | null>(null);
  const pkg = entry.installer === 'npm' || entry.installer === 'bun' ? entry.pkg : undefined;
  useEffect(() => {
    if (!pkg) return;
    let live = true;
    void npmLatest(pkg).then((v) => live && setLatest(v));
    return () => {
      live = false;
    };
  }, [pkg]);
  return latest;
}

export interface ToolCardProps {
  machine: PanelMachine;
  toolKey: string;
  entry: ToolEntry;
  recorded: ToolState | undefined;
  context: PanelContext;
  // Where a connector's own sign-in window takes over (the snippet's connect request).
  autoStart?: boolean;
  onConnected?: (connected: boolean) => void;
}

export const STATUS_RETRIES = 3;
export const STATUS_RETRY_MS = 2_000;

export function ToolCard({ machine, toolKey, entry, recorded, context, autoStart, onConnected }: ToolCardProps) {
  const [status, setStatus] = useState<ToolStatus | null>(null);
  const [checkFailed, setCheckFailed] = useState(false);
  const [op, setOp] = useState<'install' | 'update' | null>(null);
  const [opError, setOpError] = useState<string | null>(null);
  const [form, setForm] = useState(false);
  const [signIn, setSignIn] = useState<SignInState | null>(null);
  const [credBusy, setCredBusy] = useState(false);
  const [credError, setCredError] = useState<string | null>(null);
  const handle = useRef<SignInHandle | null>(null);
  const latest = useLatest(entry);
  const live = useMachineTools(machine)?.[toolKey] ?? recorded;
  const running = useToolOp(machine.id, toolKey);
  const started = useRef(false);

  const rescan = () => rescanTools(machine).catch(() => null);
  const check = async (): Promise<ToolStatus | null> => {
    const s = await checkToolStatus(machine, toolKey, entry, context.projectId).catch(() => null);
    setCheckFailed(!s);
    if (s) setStatus(s);
    return s;
  };
  // Checked once per machine and tool, and again when the machine comes back online; later
  // reports come with the machine's tools. A check the machine did not answer (the page's
  // connection still opening, the agent between two connections) is tried again a few times
  // rather than leaving the card waiting for a host that is online.
  const [retry, setRetry] = useState(0);
  useEffect(() => {
    if (live || !machine.online) return;
    let gone = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    void check().then((s) => {
      if (!s && !gone && retry < STATUS_RETRIES) timer = setTimeout(() => setRetry((n) => n + 1), STATUS_RETRY_MS);
    });
    return () => {
      gone = true;
      clearTimeout(timer);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the machine, the tool, the machine's presence and the retry decide; the tools' reports come through `live`
  }, [machine.id, toolKey, machine.online, retry]);
  useEffect(() => () => void handle.current?.cancel().catch(() => {}), []);

  const installed = status?.installed ?? live?.installed ?? false;
  const signedIn = status?.authenticated ?? live?.authenticated ?? false;
  const accounts = status?.accounts ?? (live?.authenticated ? accountsOf(entry, live.statusOutput ?? '') : []);
  const connects = !!(entry.loginCmd || entry.statusCmd);
  const kind = safe(() => loginKind(entry), null);
  const formKind = chooseSignInForm({ loginCmd: entry.loginCmd, loginTerminalHint: entry.loginTerminalHint, loginNoBrowser: entry.loginNoBrowser, kind });
  const waitingForHost = !machine.online || (!live && checkFailed);

  const afterSignIn = async () => {
    const s = await check();
    onConnected?.(!!s?.authenticated);
  };

  const beginSignIn = () => {
    setForm(true);
    setSignIn(null);
    if (formKind !== 'device-code' && formKind !== 'browser' && formKind !== 'terminal-hint') return;
    try {
      const h = startSignIn(machine, toolKey, entry, {
        projectId: context.projectId,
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

  const install = async (kindOf: 'install' | 'update') => {
    setOp(kindOf);
    setOpError(null);
    try {
      const result = await runToolOp(machine, toolKey, kindOf);
      if (result === false) throw new Error(`Another operation on ${entry.label} is still running.`);
      if (result.status === 'error') throw new Error(result.error ?? `${entry.label} could not be installed.`);
      const s = await check();
      if (kindOf === 'install' && entry.loginCmd && s?.installed !== false && !s?.authenticated) beginSignIn();
    } catch (e) {
      setOpError(errorText(e));
    } finally {
      setOp(null);
    }
  };

  // A connector's window starts the sign-in of an installed tool at once; installing waits for
  // the user's click.
  useEffect(() => {
    if (!autoStart || started.current || (!live && !status)) return;
    started.current = true;
    if (installed && !signedIn && entry.loginCmd) beginSignIn();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the sign-in starts once, when the tool's state is first known
  }, [autoStart, live, status]);

  const cancel = () => {
    void handle.current?.cancel().catch(() => {});
    handle.current = null;
    setSignIn(null);
    setForm(false);
  };

  const agentCheck = async (): Promise<CheckResult> => {
    const s = await check();
    if (!s) return 'failed';
    if (s.authenticated) onConnected?.(true);
    return s.authenticated ? 'connected' : 'not-connected';
  };

  const working = op !== null || running?.status === 'installing';
  const primary = !installed
    ? mainButtonLabel({ working, installed, done: false, connects })
    : entry.loginCmd
      ? connectButtonLabel({ busy: !!handle.current || credBusy, signedIn, hasAccount: accounts.length > 0, signInWith: entry.signInWith, label: entry.label })
      : mainButtonLabel({ working: false, installed, done: connects ? signedIn : true, connects });
  const primaryDisabled = working || !machine.online || (installed && !entry.loginCmd) || form;
  const availability = installAvailability(toolKey, entry, machine);
  const cannotInstall = !installed && !working && !availability.installable ? availability.reason : null;
  const version = live?.version;
  const update = installed && version && latest && isNewer(latest, version) ? latest : null;

  return (
    <li className="tool-card" aria-label={entry.label}>
      <div className="tool-head">
        <div className="tool-title">
          <span className="tool-label">{entry.label}</span>
          <span className="field-note">{entry.summary}</span>
        </div>
        <span className="cap-badge" data-state={signedIn ? 'allow' : installed ? 'ask' : 'deny'}>
          {!live && !status ? toolStatusLabel(entry, undefined) : !installed ? 'Not installed' : connects ? toolStatusLabel(entry, status ? toolStateOf(status) : live) : 'Installed'}
        </span>
      </div>
      {waitingForHost ? <p className="field-note">Waiting for this host. Make sure it is online.</p> : null}
      {cannotInstall ? (
        <p className="tool-unavailable" role="note">
          {cannotInstall}
        </p>
      ) : null}
      <div className="tool-actions">
        {!form && !cannotInstall ? (
          <button type="button" className={installed && !entry.loginCmd ? undefined : 'primary'} disabled={primaryDisabled} onClick={() => (installed ? beginSignIn() : void install('install'))}>
            {primary}
          </button>
        ) : null}
        {update ? (
          <button type="button" disabled={op !== null} onClick={() => void install('update')}>
            {op === 'update' ? 'Updating…' : `Update to ${update}`}
          </button>
        ) : null}
        {version ? <span className="field-note">v{version}</span> : null}
        <ToolRemoval
          machine={machine}
          toolKey={toolKey}
          entry={entry}
          installed={installed}
          known={!!live?.installed}
          disabled={working || form}
          onDone={() => {
            setStatus(null);
            setCheckFailed(false);
          }}
        />
        {running ? (
          <button type="button" className="link-button" onClick={() => reopenToolOp(running.id)}>
            {running.status === 'installing' ? 'Show progress' : 'Show log'}
          </button>
        ) : null}
      </div>
      <InlineError message={opError} />
      {form && formKind === 'credentials' ? (
        <CredentialsForm
          fields={safe(() => loginPlaceholders(entry.loginCmd ?? ''), [])}
          busy={credBusy}
          error={credError}
          onCancel={() => setForm(false)}
          onSubmit={(values) => {
            setCredBusy(true);
            setCredError(null);
            void signInWithValues(machine, toolKey, entry, values, { projectId: context.projectId, rescan })
              .catch((e: unknown) => errorText(e))
              .then(async (message) => {
                setCredBusy(false);
                setCredError(message);
                if (!message) {
                  setForm(false);
                  await afterSignIn();
                }
              });
          }}
        />
      ) : null}
      {form && formKind === 'agent-assisted' ? (
        <AgentSetup
          label={entry.label}
          onAsk={() => context.onPrompt(setupRequest({ key: toolKey, label: entry.label, loginCmd: entry.loginCmd, loginTerminalHint: entry.loginTerminalHint ?? entry.setupGuidance, signedIn }, machine))}
          onCheck={agentCheck}
        />
      ) : null}
      {form && formKind === 'terminal-hint' ? <p className="terminal-hint">{entry.loginTerminalHint}</p> : null}
      {form && signIn && signIn.phase !== 'failed' && formKind === 'device-code' ? <DeviceCodeForm label={entry.label} state={signIn} onCancel={cancel} /> : null}
      {form && signIn && signIn.phase !== 'failed' && (formKind === 'browser' || formKind === 'terminal-hint') ? (
        <BrowserSignIn label={entry.label} state={signIn} noBrowser={!!entry.loginNoBrowser} stdinPaste={!!entry.stdinPaste} onPaste={(t) => handle.current?.paste(t) ?? Promise.resolve(null)} onCancel={cancel} />
      ) : null}
      {signIn?.phase === 'failed' ? <InlineError message={signIn.error ?? `${entry.label} sign-in failed.`} /> : null}
      <Accounts accounts={accounts} onSignOut={(a) => signOut(machine, toolKey, entry, a, { projectId: context.projectId, rescan }).catch((e: unknown) => errorText(e)).then(async (m) => (await check(), m))} />
    </li>
  );
}
