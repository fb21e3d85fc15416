// The user's machines and the tool connections of each: the sidebar's "Devices" entry opens it.
import '../devices.css';
import { useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { NameDialog } from '../../../components/ui/name-dialog';
import { errorText } from '../../../lib/errors';
import { trpc } from '../../../lib/api/trpc';
import { ConnectionsDialog } from '../../connections';
import { machinesOf, promptAgent, type PanelMachine } from '../../../entities/connections';
import { cloudDevicesQuery } from '../../../entities/devices';
import { deviceListQuery } from '../../../entities/devices';
import { edgeListQuery } from '../../../entities/devices';
import { useDevicesDialog } from '../stores/devicesDialog';

export function DevicesButton() {
  const show = useDevicesDialog((s) => s.show);
  return (
    <button type="button" className="nav-row" aria-haspopup="dialog" onClick={() => show()}>
      Devices
    </button>
  );
}

export function DevicesView() {
  const { open, machineId, close } = useDevicesDialog();
  if (!open) return null;
  return <DevicesViewOpen machineId={machineId} onClose={close} />;
}

function DevicesViewOpen({ machineId, onClose }: { machineId: string | null; onClose(): void }) {
  const devices = useQuery(deviceListQuery());
  const edges = useQuery(edgeListQuery());
  const clouds = useQuery(cloudDevicesQuery());
  const loading = devices.isPending || edges.isPending;
  const machines = machinesOf([...(devices.data ?? []), ...(clouds.data ?? [])], edges.data ?? []);
  return (
    <ConnectionsDialog
      title="Devices"
      machines={machines}
      loading={loading}
      initialMachineId={machineId}
      context={{ onPrompt: (text) => (onClose(), promptAgent(text)) }}
      machineActions={(m) => <MachineHeader machine={m} />}
      onClose={onClose}
    />
  );
}

// The chosen machine's name, and renaming it: a device the user enrolled carries the name the
// user gives it here everywhere it is listed. An edge is named by the device that runs it.
function MachineHeader({ machine }: { machine: PanelMachine }) {
  const [renaming, setRenaming] = useState(false);
  const [error, setError] = useState('');
  const qc = useQueryClient();
  const rename = useMutation(
    trpc.device.rename.mutationOptions({
      onSuccess: () => {
        setRenaming(false);
        void qc.invalidateQueries({ queryKey: deviceListQuery().queryKey });
        void qc.invalidateQueries({ queryKey: cloudDevicesQuery().queryKey });
      },
      onError: (e) => setError(errorText(e)),
    }),
  );
  return (
    <div className="machine-header">
      <h3>{machine.name}</h3>
      {machine.kind === 'bridge' ? (
        <button type="button" aria-label={`Rename ${machine.name}`} onClick={() => (setError(''), setRenaming(true))}>
          Rename…
        </button>
      ) : null}
      {renaming ? (
        <NameDialog
          title="Rename machine"
          label="Machine name"
          initial={machine.name}
          maxLength={100}
          busy={rename.isPending}
          error={error}
          onSave={(name) => rename.mutate({ id: machine.id, name })}
          onCancel={() => setRenaming(false)}
        />
      ) : null}
    </div>
  );
}
