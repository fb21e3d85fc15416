// A typed secret: masked until "Show", never offered to the browser's form filling.
import { useState } from 'react';
import { fieldInputName } from '../logic/signInForm';

export function SecretInput({ label, name, value, onChange, placeholder }: { label: string; name: string; value: string; onChange(v: string): void; placeholder?: string }) {
  const [shown, setShown] = useState(false);
  return (
    <label className="field">
      <span className="field-label">{label}</span>
      <span className="secret-input">
        <input
          type={shown ? 'text' : 'password'}
          name={fieldInputName(name)}
          autoComplete="new-password"
          data-1p-ignore
          data-lpignore="true"
          spellCheck={false}
          placeholder={placeholder}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
        <button type="button" className="secret-toggle" aria-label={shown ? `Hide ${label}` : `Show ${label}`} onClick={() => setShown(!shown)}>
          {shown ? 'Hide' : 'Show'}
        </button>
      </span>
    </label>
  );
}
