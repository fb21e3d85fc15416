// The procedure builders every namespace file uses: recorded (each call is kept for the tests),
// then the test's delays and faults, then the caller's standing. A namespace file is
// rpc/<namespace>.js exporting `default (p) => p.t.router({...})`; web-trpc.js merges them all.
import { TRPCError } from '@trpc/server';
import { z } from 'zod';
import { isMember } from '../model/store.js';
import { takeMatching } from '../model/index.js';

export function procedures(t, rpc, model) {
  const store = model.store;
  const recorded = t.middleware(async ({ ctx, path, type, getRawInput, next }) => {
    const h = ctx.req.headers;
    const call = {
      path,
      type,
      input: await getRawInput().catch(() => undefined),
      tabId: h['x-tab-id'] ?? null,
      clientContext: h['x-client-context'] ?? null,
      bearer: /^Bearer /.test(h.authorization || ''),
    };
    rpc.calls.push(call);
    const result = await next();
    // The refusal's code, so that a test can tell which calls a page made in vain.
    if (!result.ok) call.error = result.error.code;
    return result;
  });
  const scripted = t.middleware(async ({ path, getRawInput, next }) => {
    const input = await getRawInput().catch(() => undefined);
    const delay = takeMatching(model.delays, path, input);
    if (delay) {
      // A long stall neither outlives the test that asked for it nor keeps the process alive.
      await new Promise((r) => {
        const end = () => {
          clearTimeout(timer);
          model.held.delete(end);
          r();
        };
        const timer = setTimeout(end, delay.ms);
        timer.unref?.();
        model.held.add(end);
      });
    }
    const fault = takeMatching(model.faults, path, input);
    if (fault) throw new TRPCError({ code: fault.code, message: fault.message });
    return next();
  });
  const open = t.procedure.use(recorded).use(scripted);
  const signedIn = open.use(({ ctx, next }) => {
    if (!ctx.auth) throw new TRPCError({ code: 'UNAUTHORIZED', message: 'Not signed in' });
    return next({ ctx: { ...ctx, auth: ctx.auth, userId: ctx.auth.user.id, tabId: ctx.req.headers['x-tab-id'] ?? null } });
  });
  const registered = signedIn.use(({ ctx, next }) => {
    if (ctx.auth.user.isAnonymous) throw new TRPCError({ code: 'FORBIDDEN', message: 'Sign in with an account' });
    return next();
  });

  // The project, when the caller is one of its members; the service's own refusals otherwise.
  // A project offered through an open claim link can be looked at before it is claimed.
  const onOffer = (projectId) => [...(store.claims?.values() ?? [])].some((c) => c.seedProjectId === projectId && !c.redeemedBy);
  const projectFor = (userId, projectId, { view = false } = {}) => {
    const project = store.projects.get(projectId);
    if (!project || project.status === 'MARKED_DELETED') throw new TRPCError({ code: 'NOT_FOUND', message: 'Project not found' });
    if (!isMember(store, userId, projectId) && !(view && onOffer(projectId))) {
      throw new TRPCError({ code: 'FORBIDDEN', message: 'Unauthorized to view project' });
    }
    return project;
  };
  const viewFor = (userId, projectId) => projectFor(userId, projectId, { view: true });
  const todoFor = (userId, todoId) => {
    const todo = store.todos.get(todoId);
    if (!todo || todo.status === 'DELETED') throw new TRPCError({ code: 'NOT_FOUND', message: 'Todo not found' });
    projectFor(userId, todo.projectId);
    return todo;
  };
  // --- A todo anyone may read: shared by link, or in a project offered through an open claim
  // link; otherwise the caller must be a member. Writes keep `todoFor`.
  const shownTodo = (todoId) => {
    const todo = store.todos.get(todoId);
    return todo && todo.status !== 'DELETED' ? todo : null;
  };
  const sharedTodo = (todoId) => {
    const todo = shownTodo(todoId);
    return todo && (todo.isPublic || onOffer(todo.projectId)) ? todo : null;
  };
  const readableTodoFor = (userId, todoId) => sharedTodo(todoId) ?? todoFor(userId, todoId);
  // --- end of readable todos.
  // The caller's realtime connection, which a subscription binds.
  const frontendFor = (ctx) => {
    const tab = ctx.tabId ? store.frontends.get(ctx.tabId) : null;
    if (!tab || tab.userId !== ctx.userId) throw new TRPCError({ code: 'BAD_REQUEST', message: 'WebSocket connection not found' });
    return tab;
  };

  return {
    t,
    z,
    TRPCError,
    store,
    rpc,
    open,
    signedIn,
    registered,
    empty: z.object({}).strict().optional(),
    id: z.string().min(1),
    projectFor,
    viewFor,
    todoFor,
    frontendFor,
    sharedTodo,
    readableTodoFor,
  };
}
