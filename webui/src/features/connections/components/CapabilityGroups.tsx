// What the agent may use on this machine, group by group; a group with several actions opens to
// set each of them.
import { badgeOf, capabilityState, groupsFor, helpOf, onMachine, patternState, STATE_TEXT } from '../logic/permissionState';
import type { PanelMachine, PanelPermissions } from '../../../entities/connections';
import { PermissionSwitch } from './PermissionSwitch';

export function CapabilityGroups({ machine, permissions }: { machine: PanelMachine; permissions: PanelPermissions }) {
  const { rules, ctx } = permissions;
  return (
    <ul className="cap-groups" aria-label="Capabilities">
      {groupsFor(machine.kind === 'bridge' ? 'device' : 'edge').map((g) => {
        const state = capabilityState(rules, g, machine.id, ctx);
        const requests = g.patterns.map((p) => onMachine(p.pattern, machine.id));
        return (
          <li key={g.key} className="cap-group" aria-label={g.label}>
            <div className="cap-head">
              <span className="cap-label">{g.label}</span>
              <span className="cap-badge" data-state={state.mixed ? 'mixed' : state.state} title={helpOf(state)}>
                {badgeOf(state)}
              </span>
              <PermissionSwitch label={`${g.label} access`} value={state.mixed ? null : state.state} onChange={(d) => permissions.onSet(requests, d)} />
            </div>
            <p className="field-note">
              {g.description} <span className="cap-help">{helpOf(state)}.</span>
            </p>
            {g.patterns.length > 1 ? (
              <details className="cap-actions">
                <summary>Actions</summary>
                <ul aria-label={`${g.label} actions`}>
                  {g.patterns.map((p) => {
                    const s = patternState(rules, p.pattern, machine.id, ctx);
                    return (
                      <li key={p.pattern} className="cap-action">
                        <span>{p.label}</span>
                        <span className="field-note">{STATE_TEXT[s].hint}</span>
                        <PermissionSwitch label={`${p.label} access`} value={s} onChange={(d) => permissions.onSet([onMachine(p.pattern, machine.id)], d)} />
                      </li>
                    );
                  })}
                </ul>
              </details>
            ) : null}
          </li>
        );
      })}
    </ul>
  );
}
