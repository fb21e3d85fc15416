// The rows of the settings tabs: a title with its description, and a switch or a choice.
import type { ReactNode } from 'react';

export function SettingRow({ title, description, children }: { title: string; description?: ReactNode; children: ReactNode }) {
  return (
    <div className="setting-row" role="group" aria-label={title}>
      <div className="setting-text">
        <span className="setting-title">{title}</span>
        {description ? <span className="setting-description">{description}</span> : null}
      </div>
      <div className="setting-control">{children}</div>
    </div>
  );
}

export function Switch({ label, checked, onChange, disabled }: { label: string; checked: boolean; onChange(v: boolean): void; disabled?: boolean }) {
  return (
    <button type="button" role="switch" aria-checked={checked} aria-label={label} className="switch" disabled={disabled} onClick={() => onChange(!checked)}>
      <span className="switch-thumb" />
    </button>
  );
}

export function SwitchRow(props: { title: string; description?: ReactNode; checked: boolean; onChange(v: boolean): void; disabled?: boolean }) {
  return (
    <SettingRow title={props.title} description={props.description}>
      <Switch label={props.title} checked={props.checked} onChange={props.onChange} disabled={props.disabled} />
    </SettingRow>
  );
}

export function SelectRow<T extends string>(props: {
  title: string;
  description?: ReactNode;
  value: T;
  options: readonly { value: T; label: string }[];
  onChange(v: T): void;
}) {
  return (
    <SettingRow title={props.title} description={props.description}>
      <select aria-label={props.title} value={props.value} onChange={(e) => props.onChange(e.target.value as T)}>
        {props.options.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    </SettingRow>
  );
}

export function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="settings-section" aria-label={title}>
      <h3>{title}</h3>
      {children}
    </section>
  );
}
