// Acknowledging a finished todo (ready, failed or cancelled), once per status, only while the
// page can be seen.
import { useEffect, useRef } from 'react';
import { useMutation } from '@tanstack/react-query';
import type { Todo } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { createLogger } from '../../../lib/logger';
import { ACKNOWLEDGED } from '../logic/panel';
import { useDocumentVisible } from './useDocumentVisible';

const log = createLogger('todo-page');

// `enabled`: the page is the user's own and its todo loaded without an error.
export function useAcknowledgeFinished(todoId: string, status: Todo['status'] | undefined, enabled: boolean): void {
  const visible = useDocumentVisible();
  const updateStatus = useMutation(trpc.todo.updateStatus.mutationOptions());
  const acked = useRef<string | null>(null);
  useEffect(() => {
    if (!visible || !enabled || !status) return;
    const next = ACKNOWLEDGED[status];
    if (!next || acked.current === `${todoId}:${status}`) return;
    acked.current = `${todoId}:${status}`;
    log.info(`acknowledging ${todoId}: ${status} -> ${next}`);
    updateStatus.mutate({ todoId, status: next as Todo['status'] });
  }, [visible, enabled, status, todoId, updateStatus]);
}
