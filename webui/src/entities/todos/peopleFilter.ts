// The per-project people filter (user setting `todoContributorFilter`): the member ids whose
// todos are shown; no entry means everyone.
import type { Todo } from '../../lib/api/router';

export type PeopleSelection = readonly string[] | undefined;

export function contributorsOf(todo: Todo & { contributorIds?: string[] }): string[] {
  return [todo.creatorId, todo.ownerId, ...(todo.contributorIds ?? [])].filter((x): x is string => Boolean(x));
}

export function passesPeopleFilter(todo: Todo, selected: PeopleSelection): boolean {
  if (!selected) return true;
  return contributorsOf(todo).some((id) => selected.includes(id));
}

// Toggling one member: the last one left cannot be unchecked; all or none checked is no filter.
export function togglePerson(selected: PeopleSelection, memberId: string, memberIds: readonly string[]): PeopleSelection {
  const current = selected ?? memberIds;
  const next = current.includes(memberId) ? current.filter((id) => id !== memberId) : [...current, memberId];
  if (next.length === 0) return selected;
  if (memberIds.every((id) => next.includes(id))) return undefined;
  return next;
}
