// A new-todo window holds a composer of its view's project; the todo it creates takes the
// window's place as that todo's preview.
import { useEffect } from 'react';
import { Composer } from '../../features/composer';
import { registerWindowContent, useChatWindowStore } from '../../features/windows';

export function useNewTodoWindowContent(): void {
  useEffect(
    () =>
      registerWindowContent('new-todo', ({ id, viewId }) =>
        viewId && viewId !== 'default' ? (
          <div className="new-todo-window">
            <Composer
              variant="cta"
              projectId={viewId}
              viewId={viewId}
              composerKey={id}
              compact
              autoFocus
              onCreated={(todoId) => useChatWindowStore.getState().convertNewTodoToPreview(id, todoId, '')}
            />
          </div>
        ) : (
          <div className="floating-window-placeholder">
            <p className="muted">Open a project to write a new todo here.</p>
          </div>
        ),
      ),
    [],
  );
}
