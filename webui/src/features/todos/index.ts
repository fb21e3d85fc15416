// Todos: a project's list, one todo, the project search, in-place edits, and the board's status
// filter and the sidebar's grouping.
export { todoListQuery, useTodoList } from './api/todoList';
export { todoQuery, useTodo, TODO_MESSAGE_LIMIT } from './api/todoGet';
export { todoSearchQuery, useTodoSearch } from './api/todoSearch';
export { useUpdateTodoContent } from './api/updateTodoContent';
