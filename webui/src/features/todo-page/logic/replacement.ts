// What takes the side panel's place: the todo's own surface, or for the brand agent's todo the
// brand; null when the side panel shows.
import type { AgentSettings } from '../../../lib/api/router';
import { isBrandAgentTodo } from '../../brand';

export type Replacement = 'surface' | 'brand' | null;

export function replacementOf(todo: { surface?: unknown; agentSettingsId?: string | null } | undefined, agents: readonly AgentSettings[] | undefined): Replacement {
  return todo?.surface ? 'surface' : isBrandAgentTodo(todo?.agentSettingsId, agents) ? 'brand' : null;
}
