// The workspace: what the application shows for the current address, and the one way to move
// around in it.
export { appNavigate, isAppPath, openLink, registerNavigator, type Navigator } from './navigate';
export {
  initialWorkspace,
  newTodoPrefillLink,
  PAGE_PATHS,
  useWorkspaceStore,
  workspaceChange,
  type WorkspacePage,
  type WorkspaceState,
} from './stores/workspaceStore';
export { APP_SHELL_KEY, greeting, rememberApplication, showsApplication } from './utils/landing';
export { todoPhase, type TodoPhase, type TodoPhaseInput } from './utils/todoPhase';
export { todoQuery, useTodo, TODO_MESSAGE_LIMIT } from '../todos';
export { useProjects } from './api/projectsQuery';
