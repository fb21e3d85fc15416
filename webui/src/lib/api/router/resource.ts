import { input, t } from './procedure';

// One entry of a project's stored files.
export interface ResourceEntry {
  uri: string;
  name: string;
  kind: 'file' | 'folder';
  size: number;
  modifiedAt: number;
}

export const resourceRouter = t.router({
  list: t.procedure.input(input<{ projectId: string; parentUri?: string }>()).query(() => [] as ResourceEntry[]),
  createFolder: t.procedure.input(input<{ projectId: string; parentUri?: string; name: string }>()).mutation(() => ({}) as ResourceEntry),
  putContent: t.procedure.input(input<{ projectId: string; uri: string; content: string }>()).mutation(() => ({}) as ResourceEntry),
  delete: t.procedure.input(input<{ projectId: string; uri: string }>()).mutation(() => ({ ok: true })),
  storageUsage: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as { usedBytes: number; limitBytes: number }),
  getContent: t.procedure.input(input<{ uri: string; projectId: string }>()).query(() => null as unknown),
});
