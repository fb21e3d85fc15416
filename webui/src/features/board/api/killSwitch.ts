import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { showError } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';

// The emergency stop and its release; both refresh the project list, which carries the switch.
export function useKillSwitch(projectId: string) {
  const qc = useQueryClient();
  const settled = () => qc.invalidateQueries({ queryKey: trpc.project.list.pathKey() });
  const onError = (e: unknown) => showError('Error', errorText(e));
  const press = useMutation(trpc.project.pressKillSwitch.mutationOptions({ onSettled: settled, onError }));
  const release = useMutation(trpc.project.releaseKillSwitch.mutationOptions({ onSettled: settled, onError }));
  return {
    press: (scope: 'user' | 'project') => press.mutateAsync({ projectId, scope }),
    release: () => release.mutate({ projectId }),
    releasing: release.isPending,
  };
}
