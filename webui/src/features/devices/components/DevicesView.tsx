// The user's machines and the tool connections of each: the sidebar's "Devices" entry opens it.
import { useQuery } from '@tanstack/react-query';
import { ConnectionsDialog, deviceMachine, edgeMachine, promptAgent, type PanelMachine } from '../../connections';
import { cloudDevicesQuery } from '../api/cloudDevice';
import { deviceListQuery } from '../api/deviceList';
import { edgeListQuery } from '../api/edgeList';
import { useDevicesDialog } from '../stores/devicesDialog';

// A bridge device and the edge it runs are one machine to the user: the device stands for both.
export function machinesOf(devices: Parameters<typeof deviceMachine>[0][], edges: Parameters<typeof edgeMachine>[0][]): PanelMachine[] {
  const own = new Set(devices.map((d) => d.id));
  return [...devices.map(deviceMachine), ...edges.filter((e) => !e.deviceId || !own.has(e.deviceId)).map(edgeMachine)];
}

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
      onClose={onClose}
    />
  );
}
