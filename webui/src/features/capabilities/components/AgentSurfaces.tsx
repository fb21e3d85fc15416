// What the shell mounts for the agents: their requests are answered while it is mounted, their
// questions are asked, and the open todo's agent panel is shown beside it until the todo page
// places the panel itself.
import { useEffect } from 'react';
import { startCapabilities } from '../dispatch';
import { CapabilityPrompts } from './CapabilityPrompts';
import { ChatPanelSurface } from './ChatPanelSurface';

export function AgentSurfaces({ todoId, panelPlaced = false }: { todoId: string | null; panelPlaced?: boolean }) {
  useEffect(() => startCapabilities(), []);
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
