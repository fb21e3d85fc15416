// A machine's own folders: the ones it offers every agent that has none of its own. A device keeps
// them on its record, an edge on its connection (the backend carries them over to the other).
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { rpc } from '../../../lib/api/trpc';
import { showError } from '../../../components/ui/toast';
import { deviceListQuery, edgeListQuery } from '../../devices';

export interface MachineRef {
  kind: 'device' | 'edge';
  id: string;
}

export const MACHINE_FOLDER_ERRORS = { device: 'Failed to update device workspace paths', edge: 'Failed to update edge' } as const;

export function useSaveMachineFolders() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: async ({ machine, paths }: { machine: MachineRef; paths: string[] }): Promise<void> => {
      if (machine.kind === 'device') await rpc().device.setWorkspacePaths.mutate({ id: machine.id, paths });
      else await rpc().edge.update.mutate({ edgeId: machine.id, updates: { workspacepaths: paths } });
    },
    onError: (e, { machine }) => showError(MACHINE_FOLDER_ERRORS[machine.kind], e instanceof Error ? e.message : String(e)),
    onSettled: () => Promise.all([qc.invalidateQueries({ queryKey: deviceListQuery().queryKey }), qc.invalidateQueries({ queryKey: edgeListQuery().queryKey })]),
  });
}
