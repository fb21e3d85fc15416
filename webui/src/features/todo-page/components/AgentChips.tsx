// The agent's suggestion chips under the composer, shown while the agent is idle; a picked chip
// starts a todo of its own.
import type { TodoStatus } from '../../../lib/api/router';
import { SuggestionChips } from '../../capabilities';
import { isAgentWorking } from '../../../entities/todos';
import { useStartChip } from '../api/startChip';

export interface AgentChipsProps {
  todoId: string;
  projectId: string | null;
  viewId: string;
  agentSettingsId: string | null;
  status: TodoStatus | undefined;
}

export function AgentChips({ todoId, projectId, viewId, agentSettingsId, status }: AgentChipsProps) {
  const { start, starting } = useStartChip(projectId, agentSettingsId, viewId);
  return (
    <div className="todo-chips">
      <SuggestionChips todoId={todoId} idle={!isAgentWorking(status)} disabled={starting || !projectId} onPick={(chip) => void start(chip)} />
    </div>
  );
}
