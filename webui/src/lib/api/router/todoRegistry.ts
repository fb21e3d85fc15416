import { input, t } from './procedure';

export interface TodoTemplate {
  id: string;
  name: string;
  description?: string | null;
  body?: string | null;
  requirements?: string[];
  categories?: string[];
  agentConfig?: { name?: string | null; color?: string | null; privatePrompt?: boolean | string | null } | null;
}
// The registry beside its templates: packs, per-template statistics and meta.
export interface TemplatePack {
  id: string;
  name: string;
  description?: string | null;
  todoIds: string[];
}
export interface TemplateStats {
  likes: number;
  isLiked: boolean;
  [key: string]: unknown;
}
export interface TemplateMeta {
  suggested?: boolean;
  [key: string]: unknown;
}

export const todoRegistryRouter = t.router({
  listTemplates: t.procedure
    .input(input<{ category: string }>())
    .query(() => [] as TodoTemplate[]),
  listPacks: t.procedure.input(input<Record<string, never>>()).query(() => [] as TemplatePack[]),
  getAllStats: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as Record<string, TemplateStats>),
  getAllTemplateMeta: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as Record<string, TemplateMeta>),
  toggleLike: t.procedure.input(input<{ templateId: string }>()).mutation(() => ({}) as { likes: number; isLiked: boolean }),
});
