import { input, t } from './procedure';
import type { ComposerAttachment, Todo } from './todo';

export interface Project {
  id: string;
  name: string;
  ownerId: string;
  status: 'ACTIVE' | 'ARCHIVED' | 'MARKED_DELETED';
  isShared?: boolean;
  createdAt: number;
  todoCount?: number;
  memberCount?: number;
  killSwitch?: KillSwitch | null;
  businessContextId?: string | null;
}
export interface ProjectMember {
  userId: string;
  name?: string;
  email?: string;
  image?: string | null;
  role?: string;
}
export interface ProjectGroup {
  slug: string;
  name: string;
  description?: string;
  pinned?: boolean;
  archived: boolean;
  order: number;
  total?: number;
}
// A project's emergency stop while it is set.
export interface KillSwitch {
  scope: 'user' | 'project';
  userId: string;
  auto?: boolean;
  limit?: number;
  pressedAt?: number;
}
// A card an agent placed on the board.
export interface BoardSurface {
  id: string;
  ref: string;
  title?: string | null;
  group?: string | null;
}
export interface StartFromTemplateInput {
  projectId: string;
  specId?: string;
  systemMessage?: string;
  content?: string;
  agentName?: string;
  groupTag?: string | null;
  scheduledTimestamp?: number | null;
}
export interface ProjectBrand {
  name: string | null;
  website: string | null;
  brandVoice: string | null;
}

export const projectRouter = t.router({
  getBrand: t.procedure.input(input<{ projectId: string }>()).query(() => null as ProjectBrand | null),
  share: t.procedure
    .input(input<{ projectId: string; email: string; role?: 'editor' | 'viewer' }>())
    .mutation(() => ({}) as { member: ProjectMember | null; invited: boolean }),
  list: t.procedure.input(input<Record<string, never>>()).query(() => [] as Project[]),
  create: t.procedure.input(input<{ name: string }>()).mutation(() => ({}) as Project),
  update: t.procedure.input(input<{ projectId: string; name: string }>()).mutation(() => ({}) as Project),
  delete: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
  startFromTemplate: t.procedure.input(input<StartFromTemplateInput>()).mutation(() => ({}) as Todo),
  members: t.procedure.input(input<{ projectId: string }>()).query(() => [] as ProjectMember[]),
  groups: t.procedure.input(input<{ projectId: string }>()).query(() => [] as ProjectGroup[]),
  subscribe: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
  surfaces: t.procedure.input(input<{ projectId: string }>()).query(() => [] as BoardSurface[]),
  upsertGroup: t.procedure
    .input(
      input<{ projectId: string; slug: string; name?: string; description?: string; pinned?: boolean; archived?: boolean; order?: number }>(),
    )
    .mutation(() => ({}) as ProjectGroup),
  reorderGroups: t.procedure.input(input<{ projectId: string; slugs: string[] }>()).mutation(() => ({ ok: true })),
  suggestGroups: t.procedure
    .input(input<{ projectId: string; texts: string[]; privateLane?: boolean }>())
    .mutation(() => ({}) as { slugs: (string | null)[] }),
  upsertSurface: t.procedure
    .input(input<{ projectId: string; surfaceId: string; ref: string; title?: string; group?: string | null }>())
    .mutation(() => ({}) as { id: string; createdAt: number }),
  deleteSurface: t.procedure.input(input<{ projectId: string; surfaceId: string }>()).mutation(() => ({ ok: true })),
  createTodo: t.procedure
    .input(
      input<{
        projectId: string;
        todoId: string;
        content: string;
        agentSettings?: string | null;
        groupTag?: string | null;
        scheduledTimestamp?: number | null;
        origin?: string;
        kind?: string;
        attachments?: ComposerAttachment[];
        groupName?: string | null;
        autoDone?: boolean;
        parentTodoId?: string | null;
      }>(),
    )
    .mutation(() => ({}) as Todo),
  pressKillSwitch: t.procedure
    .input(input<{ projectId: string; scope: 'user' | 'project' }>())
    .mutation(() => ({}) as { killSwitch: KillSwitch }),
  releaseKillSwitch: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
});
