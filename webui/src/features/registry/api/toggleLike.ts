// A like flips at once (isLiked toggled, likes one more or one fewer) and flips back when the
// service refuses it.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import type { TemplateStats } from '../../../lib/api/router';
import { showError } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';

type Stats = Record<string, TemplateStats>;

export function flipLike(stats: Stats | undefined, templateId: string): Stats {
  const old = stats?.[templateId] ?? { likes: 0, isLiked: false };
  const isLiked = !old.isLiked;
  return { ...(stats ?? {}), [templateId]: { ...old, isLiked, likes: Math.max(0, old.likes + (isLiked ? 1 : -1)) } };
}

export function useToggleLike() {
  const qc = useQueryClient();
  const key = trpc.todoRegistry.getAllStats.queryKey({});
  return useMutation(
    trpc.todoRegistry.toggleLike.mutationOptions({
      onMutate: async ({ templateId }) => {
        await qc.cancelQueries({ queryKey: key });
        const previous = qc.getQueryData<Stats>(key);
        qc.setQueryData<Stats>(key, (old) => flipLike(old, templateId));
        return { previous };
      },
      onError: (e, _input, context) => {
        qc.setQueryData(key, context?.previous);
        showError('Error', errorText(e));
      },
      onSuccess: (result, { templateId }) => {
        qc.setQueryData<Stats>(key, (old) => ({ ...(old ?? {}), [templateId]: { ...(old?.[templateId] ?? {}), ...result } }));
      },
    }),
  );
}
