// A project's stored files and folders, by URI ("{parent}/{name}"; a top-level entry's parent is
// the empty text). Content is text; the account's usage is the sum of the content of the projects it owns.
import { projectsOf } from '../model/store.js';

const LIMIT_BYTES = 1024 ** 3;

export default ({ t, z, TRPCError, signedIn, empty, id, projectFor, store }) => {
  const filesOf = (projectId) => {
    if (!store.resources.has(projectId)) store.resources.set(projectId, new Map());
    return store.resources.get(projectId);
  };
  const uri = z.string().min(1).max(2048);
  const parentOf = (u) => (u.includes('/') ? u.slice(0, u.lastIndexOf('/')) : '');
  const refuse = (code, message) => {
    throw new TRPCError({ code, message });
  };
  // A new entry's parent must be a folder that exists (or the top).
  const checkParent = (files, parent) => {
    if (parent && files.get(parent)?.kind !== 'folder') refuse('NOT_FOUND', 'Folder not found');
  };
  return t.router({
    getContent: signedIn.input(z.object({ uri, projectId: id })).query(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      const file = filesOf(input.projectId).get(input.uri);
      return file?.kind === 'file' ? file.content : null;
    }),
    list: signedIn.input(z.object({ projectId: id, parentUri: uri.optional() })).query(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      const parent = input.parentUri ?? '';
      return [...filesOf(input.projectId).values()]
        .filter((f) => parentOf(f.uri) === parent)
        .map(({ content, ...entry }) => entry)
        .sort((a, b) => (a.kind === b.kind ? a.name.localeCompare(b.name) : a.kind === 'folder' ? -1 : 1));
    }),
    createFolder: signedIn
      .input(z.object({ projectId: id, parentUri: uri.optional(), name: z.string().trim().min(1).max(255).regex(/^[^/]+$/, 'Folder name cannot contain "/"') }))
      .mutation(({ ctx, input }) => {
        projectFor(ctx.userId, input.projectId);
        const files = filesOf(input.projectId);
        const parent = input.parentUri ?? '';
        checkParent(files, parent);
        const at = parent ? `${parent}/${input.name}` : input.name;
        if (files.has(at)) refuse('CONFLICT', 'Already exists');
        const entry = { uri: at, name: input.name, kind: 'folder', size: 0, modifiedAt: Date.now() };
        files.set(at, entry);
        return { ...entry };
      }),
    putContent: signedIn.input(z.object({ projectId: id, uri, content: z.string().max(10 * 1024 * 1024) })).mutation(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      const files = filesOf(input.projectId);
      if (files.get(input.uri)?.kind === 'folder') refuse('BAD_REQUEST', 'That is a folder');
      checkParent(files, parentOf(input.uri));
      const name = input.uri.slice(input.uri.lastIndexOf('/') + 1);
      if (!name) refuse('BAD_REQUEST', 'A file needs a name');
      const entry = { uri: input.uri, name, kind: 'file', content: input.content, size: Buffer.byteLength(input.content), modifiedAt: Date.now() };
      files.set(input.uri, entry);
      const { content, ...out } = entry;
      return out;
    }),
    // A folder goes with everything below it.
    delete: signedIn.input(z.object({ projectId: id, uri })).mutation(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      const files = filesOf(input.projectId);
      if (!files.has(input.uri)) refuse('NOT_FOUND', 'Resource not found');
      for (const key of [...files.keys()]) if (key === input.uri || key.startsWith(`${input.uri}/`)) files.delete(key);
      return { ok: true };
    }),
    storageUsage: signedIn.input(empty).query(({ ctx }) => {
      let used = 0;
      for (const p of projectsOf(store, ctx.userId).filter((x) => x.ownerId === ctx.userId)) for (const f of store.resources.get(p.id)?.values() ?? []) used += f.size;
      return { usedBytes: used, limitBytes: LIMIT_BYTES };
    }),
  });
};
