// The tool permissions of an agent or of the global defaults: every rule with its decision, and
// a form to add one. Shorthands such as "Bash(*)" are accepted.
import { useState } from 'react';
import { DECISIONS, displayPattern, expandShorthand, normalizeRules, setRule, type Decision, type PermissionRules } from '../../../lib/permissions';
import type { PermissionLists } from '../../../lib/api/router';

const LABEL: Record<Decision, string> = { allow: 'Allow', ask: 'Ask', deny: 'Deny' };

export function PermissionRulesEditor({
  rules: stored,
  onSave,
  serverName,
}: {
  rules: PermissionLists | undefined;
  onSave: (rules: PermissionRules) => void;
  serverName: (id: string) => string | undefined;
}) {
  const rules = normalizeRules(stored);
  const [pattern, setPattern] = useState('');
  const [decision, setDecision] = useState<Decision>('allow');
  const all = DECISIONS.flatMap((d) => rules[d].map((p) => ({ p, d })));
  return (
    <div className="rules">
      {all.length === 0 ? (
        <p className="field-note">No rules yet: every tool asks first.</p>
      ) : (
        <ul className="rule-list" aria-label="Rules">
          {all.map(({ p, d }) => (
            <li key={p} className="rule-row">
              <span className="rule-pattern" title={p}>
                {displayPattern(p, serverName)}
              </span>
              <select aria-label={`Decision for ${displayPattern(p, serverName)}`} value={d} onChange={(e) => onSave(setRule(rules, p, e.target.value as Decision))}>
                {DECISIONS.map((x) => (
                  <option key={x} value={x}>
                    {LABEL[x]}
                  </option>
                ))}
              </select>
              <button type="button" className="icon-button" aria-label={`Remove ${displayPattern(p, serverName)}`} onClick={() => onSave(setRule(rules, p, null))}>
                ×
              </button>
            </li>
          ))}
        </ul>
      )}
      <form
        className="rule-add"
        onSubmit={(e) => {
          e.preventDefault();
          const p = expandShorthand(pattern);
          if (!p) return;
          onSave(setRule(rules, p, decision));
          setPattern('');
        }}
      >
        <input aria-label="New rule" placeholder="Bash(*) or device:BASH(cmd: git *)" value={pattern} onChange={(e) => setPattern(e.target.value)} />
        <select aria-label="Decision for the new rule" value={decision} onChange={(e) => setDecision(e.target.value as Decision)}>
          {DECISIONS.map((x) => (
            <option key={x} value={x}>
              {LABEL[x]}
            </option>
          ))}
        </select>
        <button type="submit" disabled={!pattern.trim()}>
          Add rule
        </button>
      </form>
    </div>
  );
}
