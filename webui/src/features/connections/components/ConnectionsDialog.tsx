// The tool connections of several machines in one dialog: the machines on the left, the chosen
// one's panel on the right.
import { useState, type ReactNode } from 'react';
import { machineKey } from '../../../lib/device';
import { Dialog } from '../../../components/ui/dialog';
import type { PanelContext, PanelMachine, PanelPermissions } from '../../../entities/connections';
import { useUnreachable } from '../../../entities/devices';
import { ToolConnectionsPanel, type PanelTab } from './ToolConnectionsPanel';

export interface ConnectionsDialogProps {
  title: string;
  machines: PanelMachine[];
  loading?: boolean;
  initialMachineId?: string | null;
  permissionsFor?: (m: PanelMachine) => PanelPermissions | undefined;
  context: PanelContext;
  initialTab?: PanelTab;
  // What the user can do to the chosen machine itself, shown above its panel.
  machineActions?: (m: PanelMachine) => ReactNode;
  onClose(): void;
}

export function ConnectionsDialog({ title, machines, loading, initialMachineId, permissionsFor, context, initialTab, machineActions, onClose }: ConnectionsDialogProps) {
  const [chosen, setChosen] = useState<string | null>(initialMachineId ?? null);
  // A machine the backend just refused to reach shows offline, whatever its listing says; what
  // still works on it (commands the service runs there) stays offered.
  const unreachable = useUnreachable((s) => s.ids);
  const machine = machines.find((m) => m.id === chosen) ?? machines.find((m) => m.online) ?? machines[0] ?? null;
  return (
    <Dialog title={title} className="connections-dialog" onClose={onClose}>
      <div className="connections-body">
        {machines.length > 1 ? (
          <nav className="machine-picker" aria-label="Machines">
            {machines.map((m) => (
              <button key={machineKey(m)} type="button" className="machine-pick" aria-current={m.id === machine?.id ? 'true' : undefined} onClick={() => setChosen(m.id)}>
                <span className={m.online && !unreachable.has(m.id) ? 'machine-dot dot-connected' : 'machine-dot dot-muted'} aria-hidden="true" />
                <span className="machine-pick-name">{m.name}</span>
                <span className="machine-type">{m.kind === 'edge' ? 'Edge' : 'Device'}</span>
              </button>
            ))}
          </nav>
        ) : null}
        <div className="connections-pane">
          {loading ? (
            <p className="field-note" aria-busy="true">
              Loading your machines…
            </p>
          ) : machine ? (
            <>
              {machineActions?.(machine)}
              <ToolConnectionsPanel key={machineKey(machine)} machine={machine} permissions={permissionsFor?.(machine)} context={context} initialTab={initialTab} />
            </>
          ) : (
            <div className="empty-state">
              <p>No machine is connected yet. Click “Connect PC” in the sidebar, or start the cloud desktop, to give the agent a machine to work on.</p>
            </div>
          )}
        </div>
      </div>
      <div className="dialog-buttons">
        <button type="button" onClick={onClose}>
          Done
        </button>
      </div>
    </Dialog>
  );
}
