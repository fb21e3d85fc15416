// What the shell mounts for the agents: their questions are asked, and the open todo's agent
// panel is shown beside it until the todo page places the panel itself.
import { CapabilityPrompts } from './CapabilityPrompts';
import { ChatPanelSurface } from './ChatPanelSurface';

export function AgentSurfaces({ todoId, panelPlaced = false }: { todoId: string | null; panelPlaced?: boolean }) {
  return (
    <>
      {todoId && !panelPlaced ? (
        <div className="agent-panel-dock">
          <ChatPanelSurface todoId={todoId} />
        </div>
      ) : null}
      <CapabilityPrompts />
    </>
  );
}
