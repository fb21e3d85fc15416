// API keys that create TODOs from outside: list, create (shown once in full), default, delete.
import { useState, type FormEvent } from 'react';
import { ConfirmDialog } from '../../../components/ui/confirm-dialog';
import { showError, showSuccess } from '../../../components/ui/toast';
import type { ApiKey } from '../../../lib/api/router';
import { useApiKeys, useCreateApiKey, useDeleteApiKey, useSetDefaultApiKey } from '../api/apiKeys';
import { apiKeyNameError } from '../utils/apiKeyName';
import { Section } from '../../../components/SettingRows';
import { copyText } from '../../../lib/desktop/clipboard';

// The list shows only the ends of a key; its copy button copies all of it.
export const abbreviate = (key: string) => (key.length > 14 ? `${key.slice(0, 7)}…${key.slice(-4)}` : key);

async function copy(text: string) {
  try {
    await copyText(text);
    showSuccess('API key copied to clipboard');
  } catch {
    showError('Error', 'The key could not be copied');
  }
}

function CreateForm({ onCreated }: { onCreated(key: ApiKey): void }) {
  const [name, setName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const create = useCreateApiKey();
  const submit = (e: FormEvent) => {
    e.preventDefault();
    const refusal = apiKeyNameError(name);
    setError(refusal);
    if (refusal) return;
    create.mutate(
      { name: name.trim() },
      {
        onSuccess: (key) => {
          setName('');
          onCreated(key);
        },
      },
    );
  };
  return (
    <form className="name-form" onSubmit={submit} noValidate>
      <label className="field grow">
        <span>New key name</span>
        <input value={name} onChange={(e) => setName(e.target.value)} aria-invalid={Boolean(error)} aria-describedby="api-key-name-error" />
      </label>
      <button type="submit" className="primary" disabled={create.isPending}>
        {create.isPending ? 'Creating…' : 'Create key'}
      </button>
      {error ? (
        <p id="api-key-name-error" className="field-error" role="alert">
          {error}
        </p>
      ) : null}
    </form>
  );
}

export function ApiKeysTab() {
  const keys = useApiKeys();
  const setDefault = useSetDefaultApiKey();
  const remove = useDeleteApiKey();
  const [created, setCreated] = useState<ApiKey | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  return (
    <>
      <Section title="Create a key">
        <CreateForm onCreated={setCreated} />
        {created ? (
          <div className="new-key" role="status">
            <p className="field-note">Full key shown here only. Later, use copy button next to abbreviated key.</p>
            <div className="key-line">
              <code>{created.apiKey}</code>
              <button type="button" onClick={() => void copy(created.apiKey)}>
                Copy
              </button>
            </div>
          </div>
        ) : null}
      </Section>
      <Section title="Your keys">
        {keys.isPending ? (
          <p className="field-note" aria-busy="true">
            Loading keys…
          </p>
        ) : keys.isError ? (
          <div role="alert" className="settings-note">
            <p>Could not load your API keys.</p>
            <button type="button" onClick={() => void keys.refetch()}>
              Retry
            </button>
          </div>
        ) : keys.data.length === 0 ? (
          <p className="field-note">No API keys yet.</p>
        ) : (
          <ul className="key-list" aria-label="API keys">
            {keys.data.map((k) => (
              <li key={k.name} className="key-row">
                <span className="key-name">
                  {k.name}
                  {k.isDefault ? <span className="badge">Default</span> : null}
                </span>
                <code className="key-abbrev">{abbreviate(k.apiKey)}</code>
                <span className="key-actions">
                  <button type="button" className="small" aria-label={`Copy ${k.name}`} onClick={() => void copy(k.apiKey)}>
                    Copy
                  </button>
                  {k.isDefault ? null : (
                    <button type="button" className="small" aria-label={`Make ${k.name} the default`} onClick={() => setDefault.mutate({ name: k.name })}>
                      Make default
                    </button>
                  )}
                  <button type="button" className="small" aria-label={`Delete ${k.name}`} onClick={() => setDeleting(k.name)}>
                    Delete
                  </button>
                </span>
              </li>
            ))}
          </ul>
        )}
      </Section>
      {deleting ? (
        <ConfirmDialog
          title="Delete API key"
          confirmLabel="Delete"
          onCancel={() => setDeleting(null)}
          onConfirm={() => {
            remove.mutate({ name: deleting });
            setDeleting(null);
          }}
        >
          <p className="dialog-text">Are you sure you want to delete this API key? This action cannot be undone.</p>
        </ConfirmDialog>
      ) : null}
    </>
  );
}
