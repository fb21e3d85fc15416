// One tool on one machine: whether it is there and signed in, installing or updating it, its
// sign-in form and its accounts.
import {
  accountsOf,
  installAvailability,
  loginKind,
  loginPlaceholders,
  reopenToolOp,
  rescanTools,
  signOut,
  toolStateOf,
  toolStatusLabel,
  type ToolEntry,
  type ToolState,
} from '../../../entities/tools';
import { mainButtonLabel } from '../logic/buttonLabel';
import { isNewer } from '../logic/npmLatest';
import { setupRequest } from '../logic/prompts';
import { errorText } from '../../../lib/errors';
import { chooseSignInForm, connectButtonLabel } from '../logic/signInForm';
import type { PanelContext, PanelMachine } from '../../../entities/connections';
import { Accounts } from './Accounts';
import { AgentSetup, BrowserSignIn, CredentialsForm, DeviceCodeForm, type CheckResult } from './SignInForms';
import { InlineError } from '../../../components/InlineError';
import { ToolRemoval } from './ToolRemoval';
import { useCredentialsSignIn } from './useCredentialsSignIn';
import { useLatestVersion } from './useLatestVersion';
import { useToolInstall } from './useToolInstall';
import { useToolSignIn } from './useToolSignIn';
import { useToolStatus } from './useToolStatus';

export { STATUS_RETRIES, STATUS_RETRY_MS } from './useToolStatus';

const safe = <T,>(fn: () => T, fallback: T): T => {
  try {
    return fn();
  } catch {
    return fallback;
  }
};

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

export function ToolCard({ machine, toolKey, entry, recorded, context, autoStart, onConnected }: ToolCardProps) {
  const { status, live, checkFailed, check, forget } = useToolStatus(machine, toolKey, entry, context.projectId, recorded);
  const latest = useLatestVersion(entry);
  const rescan = () => rescanTools(machine).catch(() => null);

  const installed = status?.installed ?? live?.installed ?? false;
  const signedIn = status?.authenticated ?? live?.authenticated ?? false;
  const accounts = status?.accounts ?? (live?.authenticated ? accountsOf(entry, live.statusOutput ?? '') : []);
  const connects = !!(entry.loginCmd || entry.statusCmd);
  const kind = safe(() => loginKind(entry), null);
  const formKind = chooseSignInForm({ loginCmd: entry.loginCmd, loginTerminalHint: entry.loginTerminalHint, loginNoBrowser: entry.loginNoBrowser, kind });
  const waitingForHost = !machine.online || (!live && checkFailed);

  const login = useToolSignIn({ machine, toolKey, entry, projectId: context.projectId, formKind, check, rescan, onConnected }, { enabled: autoStart, live, status, installed, signedIn });
  const { form, signIn } = login;
  const credentials = useCredentialsSignIn(machine, toolKey, entry, {
    projectId: context.projectId,
    rescan,
    onSignedIn: async () => {
      login.setForm(false);
      await login.afterSignIn();
    },
  });
  const { op, running, working, run: install, error: opError } = useToolInstall(machine, toolKey, entry, check, login.begin);

  const agentCheck = async (): Promise<CheckResult> => {
    const s = await check();
    if (!s) return 'failed';
    if (s.authenticated) onConnected?.(true);
    return s.authenticated ? 'connected' : 'not-connected';
  };

  const primary = !installed
    ? mainButtonLabel({ working, installed, done: false, connects })
    : entry.loginCmd
      ? connectButtonLabel({ busy: login.running || credentials.busy, signedIn, hasAccount: accounts.length > 0, signInWith: entry.signInWith, label: entry.label })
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
          <button type="button" className={installed && !entry.loginCmd ? undefined : 'primary'} disabled={primaryDisabled} onClick={() => (installed ? login.begin() : void install('install'))}>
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
          onDone={forget}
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
          busy={credentials.busy}
          error={credentials.error}
          onCancel={() => login.setForm(false)}
          onSubmit={credentials.submit}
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
      {form && signIn && signIn.phase !== 'failed' && formKind === 'device-code' ? <DeviceCodeForm label={entry.label} state={signIn} onCancel={login.cancel} /> : null}
      {form && signIn && signIn.phase !== 'failed' && (formKind === 'browser' || formKind === 'terminal-hint') ? (
        <BrowserSignIn label={entry.label} state={signIn} noBrowser={!!entry.loginNoBrowser} stdinPaste={!!entry.stdinPaste} onPaste={login.paste} onCancel={login.cancel} />
      ) : null}
      {signIn?.phase === 'failed' ? <InlineError message={signIn.error ?? `${entry.label} sign-in failed.`} /> : null}
      <Accounts accounts={accounts} onSignOut={(a) => signOut(machine, toolKey, entry, a, { projectId: context.projectId, rescan }).catch((e: unknown) => errorText(e)).then(async (m) => (await check(), m))} />
    </li>
  );
}
