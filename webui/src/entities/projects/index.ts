// Projects: the list, the project a view shows and its members and groups, and a shared project's
// claim in progress.
export { projectListQuery, useProjectList } from './api/projectList';
export { projectMembersQuery, useProjectMembers } from './api/projectMembers';
export { projectGroupsQuery, useProjectGroups } from './api/projectGroups';
export { ViewProvider, loadProject, type ViewAddress } from './ViewProvider';
export { useViewStore, type ViewStatus } from './viewStore';
export { withServerRetry, serverRetryDelay, SERVER_RETRIES, httpStatusOf } from './serverRetry';
export { defaultProjectId } from './resolveView';
export { useClaimStore, type PendingClaim } from './claimStore';
