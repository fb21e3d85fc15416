import { useEffect, useMemo, useRef } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { rpc } from '../../../lib/api/trpc';
import { dismissNotice, showAction, showNotice } from '../../../components/ui/toast';
import { cachedTodoLists, listSearch } from '../../../lib/api/todoLists';
import type { ProjectGroup, Todo } from '../../../lib/api/router';
import { createAutoGrouper } from '../logic/autoGroup';
import { groupsKey } from './boardCache';

const PROGRESS_KEY = 'auto-group';
const UNDO_MS = 8_000;

// One automatic-grouping run per board; leaving the project drops what a run brings back.
export function useAutoGroup(projectId: string, move: (todoId: string, groupTag: string | null, before: string | null) => Promise<unknown>) {
  const qc = useQueryClient();
  const mover = useRef(move);
  mover.current = move;
  const alive = useRef(projectId);
  useEffect(() => {
    alive.current = projectId;
    return () => {
      alive.current = '';
    };
  }, [projectId]);
  return useMemo(() => {
    const loaded = (): Todo[] =>
      cachedTodoLists(qc, projectId)
        .flatMap(([key, lists]) => (listSearch(key) ? [] : lists.pages.flatMap((p) => p.items)))
        .filter((t, i, all) => all.findIndex((x) => x.id === t.id) === i);
    return createAutoGrouper({
      todos: loaded,
      suggest: (texts) => rpc().project.suggestGroups.mutate({ projectId, texts }).then((r) => r.slugs),
      reloadGroups: async () => {
        await qc.invalidateQueries({ queryKey: groupsKey(projectId) });
        return qc.getQueryData<ProjectGroup[]>(groupsKey(projectId)) ?? (await rpc().project.groups.query({ projectId }));
      },
      move: (todoId, groupTag) => mover.current(todoId, groupTag, loaded().find((t) => t.id === todoId)?.groupTag ?? null),
      current: () => alive.current === projectId,
      notify: (kind, title, text) => showNotice({ kind, title, text }),
      progress: (on) => (on ? showNotice({ kind: 'info', title: 'Grouping loaded tasks…', key: PROGRESS_KEY, persistent: true }) : dismissNotice(PROGRESS_KEY)),
      undoable: (title, undo) => showAction(title, '', 'Undo', undo, UNDO_MS),
    });
  }, [qc, projectId]);
}
