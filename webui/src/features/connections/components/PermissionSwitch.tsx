// The three-way switch of one capability: Auto, Ask, Off.
import { DECISIONS, type Decision } from '../../../lib/permissions';
import { STATE_TEXT } from '../logic/permissionState';

export function PermissionSwitch({ label, value, onChange, disabled }: { label: string; value: Decision | null; onChange(d: Decision): void; disabled?: boolean }) {
  return (
    <div className="perm-switch" role="radiogroup" aria-label={label}>
      {DECISIONS.map((d) => (
        <button
          key={d}
          type="button"
          role="radio"
          aria-checked={value === d}
          data-state={d}
          title={STATE_TEXT[d].help}
          disabled={disabled}
          onClick={() => onChange(d)}
        >
          {STATE_TEXT[d].switchLabel}
        </button>
      ))}
    </div>
  );
}
