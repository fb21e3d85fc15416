// What a composer writes for: its variant, the key of its draft and attachments, the todo (read
// from the todo query's cache entry) with its waiting state, the project and the agent.
import { useQuery } from '@tanstack/react-query';
import { todoQuery } from '../../../entities/todos';
import type { ComposerProps } from '../types';
import { waitingState } from '../utils/waiting';
import { NO_ID } from './useDraft';

export function useComposerTarget(props: ComposerProps) {
  const variant = props.variant ?? (props.todoId ? 'chat' : 'cta');
  const key = props.composerKey ?? props.todoId ?? NO_ID;
  const todoId = props.todoId ?? null;
  const todo = useQuery({ ...todoQuery(todoId ?? ''), enabled: Boolean(todoId) }).data;
  const waiting = waitingState(todo ? todo.status : null, todo?.messages ?? []);
  const projectId = props.projectId ?? todo?.projectId ?? '';
  const agentSettings = props.agentSettingsId !== undefined ? props.agentSettingsId : (todo?.agentSettingsId ?? null);
  // Only a named composer keeps its draft and its list while it is away.
  const keeps = (props.keepDraft ?? true) && key !== NO_ID;
  return { variant, key, todoId, waiting, projectId, agentSettings, keeps };
}

export type ComposerTarget = ReturnType<typeof useComposerTarget>;
