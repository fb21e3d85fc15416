// The tool connections of several machines in one dialog: the machines on the left, the chosen
// one's panel on the right.
import { useState, type ReactNode } from 'react';
import { Dialog } from '../../../components/ui/dialog';
import type { PanelContext, PanelMachine, PanelPermissions } from '../types';
import { useUnreachable } from '../../tools';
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

export function ConnectionsDialog({ title, machines: listed, loading, initialMachineId, permissionsFor, context, initialTab, machineActions, onClose }: ConnectionsDialogProps) {
  const [chosen, setChosen] = useState<string | null>(initialMachineId ?? null);
  // A machine the backend just refused to reach is shown offline, whatever its listing says.
  const unreachable = useUnreachable((s) => s.ids);
  const machines = listed.map((m) => (m.online && unreachable.has(m.id) ? { ...m, online: false } : m));
  // The first choice goes by the listing: a machine marked offline meanwhile stays the one shown.
  const shownId = chosen ?? (listed.find((m) => m.online) ?? listed[0])?.id;
  const machine = machines.find((m) => m.id === shownId) ?? machines[0] ?? null;
  return (
    <Dialog title={title} className="connections-dialog" onClose={onClose}>
      <div className="connections-body">
        {machines.length > 1 ? (
          <nav className="machine-picker" aria-label="Machines">
            {machines.map((m) => (
              <button key={`${m.kind}:${m.id}`} type="button" className="machine-pick" aria-current={m.id === machine?.id ? 'true' : undefined} onClick={() => setChosen(m.id)}>
                <span className={m.online ? 'machine-dot dot-connected' : 'machine-dot dot-muted'} aria-hidden="true" />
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
              <ToolConnectionsPanel key={`${machine.kind}:${machine.id}`} machine={machine} permissions={permissionsFor?.(machine)} context={context} initialTab={initialTab} />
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
