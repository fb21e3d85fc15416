// The brand agent is the agent whose settings carry `isBrandAgent`; its todos work on the
// project's brand.
import type { AgentSettings } from '../../lib/api/router';

export function isBrandAgentTodo(agentSettingsId: string | null | undefined, agents: readonly AgentSettings[] | undefined): boolean {
  if (!agentSettingsId) return false;
  return (agents ?? []).some((a) => a.id === agentSettingsId && a.isBrandAgent === true);
}
