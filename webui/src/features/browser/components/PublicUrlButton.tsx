// "Public URL" for a local address: a tunnel through one of the user's machines. One machine is a
// button, several a menu of their names, none a disabled button that says what is missing.
import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { deviceListQuery, edgeListQuery } from '../../../entities/devices';
import { showError } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../../components/ui/dropdown-menu';
import { publicUrlFor, tunnelMachines, type Machine, type TunnelDeps } from '../publicUrl';
import { ChevronIcon, TunnelIcon } from './icons';

const TITLE = 'This browser can\u2019t reach localhost \u2014 create a public tunnel URL';
const TITLE_NONE = 'This browser can\u2019t reach localhost \u2014 connect a machine to create a public tunnel URL';

export function PublicUrlButton({ address, onUrl, deps }: { address: string; onUrl: (url: string) => void; deps?: TunnelDeps }) {
  const devices = useQuery({ ...deviceListQuery(), retry: false });
  const edges = useQuery({ ...edgeListQuery(), retry: false });
  const machines = tunnelMachines(devices.data, edges.data);
  const [busy, setBusy] = useState(false);

  const pick = async (m: Machine) => {
    if (busy) return;
    setBusy(true);
    try {
      onUrl(await publicUrlFor(m.id, address, deps));
    } catch (e) {
      showError('Could not reach localhost', errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const label = (
    <>
      {busy ? <span className="spinner" aria-hidden="true" /> : <TunnelIcon />}
      <span>Public URL</span>
    </>
  );
  if (machines.length <= 1) {
    const only = machines[0];
    return (
      <button type="button" className="browser-public" title={only ? TITLE : TITLE_NONE} disabled={!only || busy} aria-busy={busy} onClick={() => only && void pick(only)}>
        {label}
      </button>
    );
  }
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" className="browser-public" title={TITLE} disabled={busy} aria-busy={busy}>
          {label}
          <ChevronIcon />
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        {machines.map((m) => (
          <DropdownMenuItem key={m.id} onSelect={() => void pick(m)}>
            {m.name}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
