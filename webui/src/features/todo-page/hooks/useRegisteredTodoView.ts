// Agents reach a todo's side panel through the capabilities, which only know the handle this
// registers while the page shows the todo.
import { useEffect } from 'react';
import { registerTodoView } from '../../capabilities';
import { panelEntry, shownViewOf, useCollectedPanelStore } from '../stores/collectedPanelStore';

export function useRegisteredTodoView(todoId: string, inWindow: boolean): void {
  useEffect(
    () =>
      registerTodoView(todoId, {
        currentView: () => shownViewOf(todoId),
        showView: (view, options) => {
          const panel = useCollectedPanelStore.getState();
          if (view === 'browser' && options?.url) panel.openBrowser(todoId, options.url);
          else if (view === 'preview' && options?.url) panel.openPreview(todoId, options.url);
          else panel.setView(todoId, view);
        },
        closePanel: () => useCollectedPanelStore.getState().close(todoId),
        hasTerminal: () => !!panelEntry(todoId).terminalTarget,
        place: inWindow ? 'window' : 'overlay',
      }),
    [todoId, inWindow],
  );
}
