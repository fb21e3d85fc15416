// "Share TODO for Your Business": a request for a template the registry lacks. The request has
// no destination yet, so submitting only waits a moment and confirms.
import { useEffect, useRef, useState, type FormEvent } from 'react';

export const SUBMIT_WAIT_MS = 1_000;

type Phase = 'editing' | 'sending' | 'sent';

export function RequestForm() {
  const [phase, setPhase] = useState<Phase>('editing');
  const [text, setText] = useState('');
  const [site, setSite] = useState('');
  const [error, setError] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (phase !== 'editing') return;
    if (!text.trim()) return setError('Describe the TODO first.');
    setError(null);
    setPhase('sending');
    timer.current = setTimeout(() => {
      timer.current = null;
      setPhase('sent');
      setText('');
      setSite('');
    }, SUBMIT_WAIT_MS);
  };

  if (phase === 'sent') {
    return (
      <section className="request-form" aria-labelledby="request-heading">
        <h2 id="request-heading">TODO Submitted!</h2>
        <p className="field-note" role="status">
          We'll review it and create an automation solution for you!
        </p>
        <button type="button" className="request-again" onClick={() => setPhase('editing')}>
          Share another TODO
        </button>
      </section>
    );
  }
  const sending = phase === 'sending';
  return (
    <section className="request-form" aria-labelledby="request-heading">
      <h2 id="request-heading">Share TODO for Your Business</h2>
      <p className="field-note">Describe a task you want an agent to take on, and we build the automation.</p>
      <form className="request-fields" onSubmit={submit}>
        <label className="field grow">
          <span>What should the TODO do?</span>
          <textarea
            rows={1}
            value={text}
            disabled={sending}
            aria-invalid={error ? true : undefined}
            aria-describedby={error ? 'request-error' : undefined}
            onChange={(e) => {
              setText(e.target.value);
              setError(null);
            }}
          />
        </label>
        <label className="field">
          <span>Website</span>
          <input type="url" value={site} disabled={sending} placeholder="https://" onChange={(e) => setSite(e.target.value)} />
        </label>
        <button type="submit" className="primary" disabled={sending}>
          {sending ? 'Submitting…' : 'Submit TODO'}
        </button>
      </form>
      {error ? (
        <p id="request-error" className="form-error" role="alert">
          {error}
        </p>
      ) : null}
    </section>
  );
}
