// The sign-in forms of a tool's card: typed credentials, a device code, a browser sign-in with
// its status line and paste field, and the agent-assisted setup.
import { useEffect, useState } from 'react';
import { isMaskedField, type SignInState } from '../../../entities/tools';
import { browserStatusLine, fieldInputName, fieldPlaceholder, pastePlaceholder, type BrowserPhase } from '../logic/signInForm';
import { SecretInput } from './SecretInput';
import { InlineError } from '../../../components/InlineError';
import { copyText } from '../../../lib/desktop/clipboard';

export function CredentialsForm({ fields, busy, error, onSubmit, onCancel }: { fields: string[]; busy: boolean; error: string | null; onSubmit(values: Record<string, string>): void; onCancel(): void }) {
  const [values, setValues] = useState<Record<string, string>>({});
  const complete = fields.every((f) => (values[f] ?? '').trim() !== '');
  return (
    <form
      className="signin-form"
      aria-label="Credentials"
      onSubmit={(e) => {
        e.preventDefault();
        if (complete && !busy) onSubmit(values);
      }}
    >
      {fields.map((f) =>
        isMaskedField(f) ? (
          <SecretInput key={f} label={f} name={f} value={values[f] ?? ''} onChange={(v) => setValues((s) => ({ ...s, [f]: v }))} />
        ) : (
          <label key={f} className="field">
            <span className="field-label">{f}</span>
            <input name={fieldInputName(f)} placeholder={fieldPlaceholder(f)} value={values[f] ?? ''} onChange={(e) => setValues((s) => ({ ...s, [f]: e.target.value }))} />
          </label>
        ),
      )}
      <InlineError message={error} />
      <div className="row-buttons">
        <button type="submit" className="primary" disabled={!complete || busy}>
          {busy ? 'Connecting…' : 'Connect'}
        </button>
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </form>
  );
}

const COPIED_MS = 1500;

export function DeviceCodeForm({ label, state, onCancel }: { label: string; state: SignInState; onCancel(): void }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(t);
  }, [copied]);
  if (!state.code) {
    return (
      <div className="signin-status" role="status">
        <p>Getting a code from {label}…</p>
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
      </div>
    );
  }
  const code = state.code;
  return (
    <div className="signin-status" role="status">
      <p className="device-code">
        <code aria-label="Device code">{code}</code>
        <button type="button" onClick={() => void copyText(code).then(() => setCopied(true), () => {})}>
          {copied ? 'Copied ✓' : 'Copy'}
        </button>
      </p>
      {state.link ? (
        <a href={state.link} target="_blank" rel="noopener noreferrer">
          Open {label} ↗
        </a>
      ) : null}
      <p>Waiting for authorization…</p>
      <button type="button" onClick={onCancel}>
        Cancel
      </button>
    </div>
  );
}

function phaseOf(s: SignInState, noBrowser: boolean): BrowserPhase {
  if (s.phase === 'completing') return 'completing';
  if (s.phase === 'starting') return 'starting';
  if (s.phase === 'waiting') return noBrowser ? 'waiting-no-browser' : 'waiting-link';
  if (s.phase === 'browser') return 'browser';
  return 'waiting';
}

export function BrowserSignIn({
  label,
  state,
  noBrowser,
  stdinPaste,
  onPaste,
  onCancel,
}: {
  label: string;
  state: SignInState;
  noBrowser: boolean;
  stdinPaste: boolean;
  onPaste(text: string): Promise<string | null>;
  onCancel(): void;
}) {
  const [text, setText] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [held, setHeld] = useState(false);
  return (
    <div className="signin-status">
      {state.link ? (
        <a href={state.link} target="_blank" rel="noopener noreferrer">
          Open {label} ↗
        </a>
      ) : null}
      {state.sessionId ? (
        <p className="field-note">
          Session <code>{state.sessionId}</code>
        </p>
      ) : null}
      <p className="status-line" role="status">
        <span>{browserStatusLine(phaseOf(state, noBrowser), label, !!state.paste)}</span>
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
      </p>
      {state.paste ? (
        <form
          className="paste-form"
          onSubmit={(e) => {
            e.preventDefault();
            if (!text.trim()) return;
            setError(null);
            setHeld(state.phase === 'starting');
            void onPaste(text.trim()).then((message) => {
              setHeld(false);
              setError(message);
              if (!message) setText('');
            });
          }}
        >
          <input aria-label={pastePlaceholder(stdinPaste)} placeholder={pastePlaceholder(stdinPaste)} value={text} onChange={(e) => setText(e.target.value)} />
          <button type="submit" disabled={!text.trim() || state.phase === 'completing'}>
            Submit
          </button>
        </form>
      ) : null}
      {held && state.phase === 'starting' ? <p className="field-note">Sent as soon as the sign-in has started.</p> : null}
      <InlineError message={error} />
    </div>
  );
}

export type CheckResult = 'connected' | 'not-connected' | 'failed';
const CHECK_TEXT: Record<CheckResult, string> = {
  connected: 'Connected on this host.',
  'not-connected': 'Not connected yet. Continue setup with the agent, then check again.',
  failed: 'Could not check this host. Make sure it is online, then try again.',
};

export function AgentSetup({ label, onAsk, onCheck }: { label: string; onAsk(): void; onCheck(): Promise<CheckResult> }) {
  const [checking, setChecking] = useState(false);
  const [result, setResult] = useState<CheckResult | null>(null);
  return (
    <div className="agent-setup">
      <ol>
        <li>
          Click “Ask agent to set up” and send the prepared request.
          <div>
            <button type="button" className="primary" onClick={onAsk}>
              Ask agent to set up
            </button>
          </div>
        </li>
        <li>Follow the agent's steps to sign in to {label}.</li>
        <li>
          Come back and click “Check connection”.
          <div>
            <button
              type="button"
              disabled={checking}
              onClick={() => {
                setChecking(true);
                void onCheck().then((r) => {
                  setResult(r);
                  setChecking(false);
                });
              }}
            >
              {checking ? 'Checking…' : 'Check connection'}
            </button>
          </div>
        </li>
      </ol>
      {result ? (
        <p className={result === 'connected' ? 'field-note' : 'inline-error'} role="status">
          {CHECK_TEXT[result]}
        </p>
      ) : null}
    </div>
  );
}
