// The "New TODO" key binding: it opens a new-todo window wherever the layout offers one, in the
// sidebar's button or the floating bar's view options, and nowhere the user cannot add a todo.
import { useShortcut } from '../../entities/settings';
import { useChatWindowStore } from '../../entities/windows';

export function NewTodoShortcut({ projectId }: { projectId: string }) {
  useShortcut('newTodo', () => {
    useChatWindowStore.getState().addNewTodo(projectId);
  });
  return null;
}
