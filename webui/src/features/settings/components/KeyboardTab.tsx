// Shortcuts: all on or off, one binding editor per action, and the defaults back.
import { useState, type KeyboardEvent } from 'react';
import {
  editorKey,
  hotkeyConflict,
  hotkeyError,
  SHORTCUT_ACTIONS,
  useKeyboardStore,
  type ShortcutAction,
} from '../../../entities/settings';
import { Section, SettingRow, SwitchRow } from '../../../components/SettingRows';

function BindingEditor({ action, binding, onDone }: { action: ShortcutAction; binding: string; onDone(): void }) {
  const bindings = useKeyboardStore((s) => s.bindings);
  const setBinding = useKeyboardStore((s) => s.setBinding);
  const [text, setText] = useState(binding);
  const [physical, setPhysical] = useState(false);
  const [recordError, setRecordError] = useState<string | null>(null);
  const refusal = recordError ?? hotkeyError(text) ?? hotkeyConflict(action.id, text, bindings);
  const submit = () => {
    if (refusal) return;
    void setBinding(action.id, text.trim());
    onDone();
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter' && !e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey) {
      e.preventDefault();
      submit();
      return;
    }
    if (e.key === 'Escape') return onDone();
    if (e.key === 'Tab') return;
    e.preventDefault();
    const recorded = editorKey(e.nativeEvent, physical);
    if (!recorded) return;
    if ('error' in recorded) {
      setRecordError(recorded.error);
      return;
    }
    if ('clear' in recorded) {
      setRecordError(null);
      setText('');
      return;
    }
    setRecordError(null);
    setText(recorded.combo);
  };
  const id = `binding-${action.id}`;
  return (
    <div className="binding-editor">
      <p className="field-note">Press the desired key combination.</p>
      <input
        id={id}
        aria-label={`Shortcut for ${action.name}`}
        className="binding-input"
        placeholder="Press keys..."
        value={text}
        onChange={(e) => {
          setRecordError(null);
          setText(e.target.value);
        }}
        onKeyDown={onKeyDown}
        aria-invalid={Boolean(refusal)}
        aria-describedby={`${id}-note`}
        data-autofocus
      />
      <label className="check-row">
        <input type="checkbox" checked={physical} onChange={(e) => setPhysical(e.target.checked)} /> Record physical keys
      </label>
      <p id={`${id}-note`} className={refusal ? 'field-error' : 'field-note'} role={refusal ? 'alert' : undefined}>
        {refusal ?? 'Press Enter to save or record a new shortcut.'}
      </p>
      <div className="dialog-buttons">
        <button type="button" onClick={onDone}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={Boolean(refusal)} onClick={submit}>
          Save
        </button>
      </div>
    </div>
  );
}

export function KeyboardTab() {
  const { enabled, bindings, setEnabled, restoreDefaults } = useKeyboardStore();
  const [editing, setEditing] = useState<string | null>(null);
  return (
    <>
      <Section title="Shortcuts">
        <SwitchRow title="Enable keyboard shortcuts" checked={enabled} onChange={(on) => void setEnabled(on)} />
        {SHORTCUT_ACTIONS.map((action) => {
          const binding = bindings[action.id] ?? action.binding;
          return editing === action.id ? (
            <SettingRow key={action.id} title={action.name}>
              <BindingEditor action={action} binding={binding} onDone={() => setEditing(null)} />
            </SettingRow>
          ) : (
            <SettingRow key={action.id} title={action.name}>
              <button type="button" className="binding-button" aria-label={`${action.name}: ${binding}. Change`} disabled={!enabled} onClick={() => setEditing(action.id)}>
                {binding.split(',').map((combo) => (
                  <kbd key={combo}>{combo}</kbd>
                ))}
              </button>
            </SettingRow>
          );
        })}
      </Section>
      <div className="settings-actions">
        <button type="button" onClick={() => void restoreDefaults()}>
          Restore default
        </button>
      </div>
    </>
  );
}
