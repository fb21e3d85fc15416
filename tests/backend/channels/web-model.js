// The model's seed and its test controls. The seeded user signs in with an e-mail code like anyone
// else: "newcomer@quellmoth.test", the code read through "web.otp".
//
// Controls:
//   model.seed                        -> {users: [{id, email, name}], projects: {launch, personal},
//                                        links, sharedTodo: {todoId, projectId}}
//   model.push {message, userId?|projectId?|todoId?|tabId?} -> {delivered}: to the frontend tabs
//                                        that watch that audience
//   model.setTodoStatus {todoId, status} -> the todo, with "todo:status" pushed to its watchers
//   model.fail {path, match?, code?, message?, times?} -> the next calls of a procedure ("*": any)
//                                        fail; `match` limits it to calls whose input has those values
//   model.delay {path, match?, ms, times?} -> the next such calls answer after ms
//   model.clearFaults                 -> removes every fail and delay; calls held by a delay
//                                        answer now
//   model.dump                        -> the store's records, for assertions
//   metaOauth.approve {pages?}        -> every pending Meta sign-in completes with these pages
//   model.addClaim {seedProjectId?, name?} -> {token}: a fresh claim link (default: the starter
//                                        project); the seed's is "claim-newsletter"
//   model.addShare {text}             -> {id}: a shared prompt
import { modelState, seedModel } from '../model/index.js';
import { TODO_STATUSES, addClaim, addShare, publish, setTodoStatus, storeSummary } from '../model/store.js';
import { webAuthState } from './web-auth.js';

const times = (n) => (n === undefined ? 1 : n === 'always' ? Infinity : Number(n));

export async function attach(ctx) {
  const model = modelState(ctx.state);
  const seeded = await seedModel(ctx.state, webAuthState(ctx.state).auth);
  const s = model.store;

  ctx.control('model.seed', () => ({
    users: seeded.users,
    projects: { launch: seeded.ids.launch.id, personal: seeded.ids.personal.id, starter: seeded.ids.starter.id },
    links: { claimToken: seeded.ids.claim.token, shareId: seeded.ids.share.id, templateIds: [...s.templates.keys()] },
    // A todo shared by link, in a project of the teammate's that the seeded user is no member of.
    sharedTodo: { todoId: seeded.ids.shared.id, projectId: seeded.ids.lab.id },
  }));
  ctx.control('model.addClaim', ({ seedProjectId = seeded.ids.starter.id, name } = {}) => {
    const project = s.projects.get(seedProjectId);
    if (!project) throw new Error(`no project ${seedProjectId}`);
    return { token: addClaim(s, { seedProjectId, name: name ?? project.name }).token };
  });
  ctx.control('model.addShare', ({ text }) => {
    if (typeof text !== 'string' || !text) throw new Error('a share needs text');
    return { id: addShare(s, { text }).id };
  });
  ctx.control('model.push', ({ message, ...audience }) => {
    if (!message || typeof message.type !== 'string') throw new Error('message needs a type');
    return { delivered: publish(s, message, audience) };
  });
  ctx.control('model.setTodoStatus', ({ todoId, status }) => {
    if (!TODO_STATUSES.includes(status)) throw new Error(`unknown status ${status}`);
    const todo = setTodoStatus(s, todoId, status);
    if (!todo) throw new Error(`no todo ${todoId}`);
    return { ...todo };
  });
  ctx.control('model.fail', ({ path, match, code = 'INTERNAL_SERVER_ERROR', message = 'Injected failure', times: n }) => {
    model.faults.push({ path, match, code, message, times: times(n) });
    return { ok: true };
  });
  ctx.control('model.delay', ({ path, match, ms, times: n }) => {
    model.delays.push({ path, match, ms: Number(ms), times: times(n) });
    return { ok: true };
  });
  ctx.control('model.clearFaults', () => {
    model.faults.length = 0;
    model.delays.length = 0;
    for (const end of [...model.held]) end();
    return { ok: true };
  });
  ctx.control('metaOauth.approve', ({ pages = [{ id: 'page-1', name: 'Nova Bakery' }] } = {}) => {
    let approved = 0;
    for (const m of s.metaOauth.values()) {
      if (!m.state || m.connected) continue;
      Object.assign(m, { connected: true, pages, state: null });
      approved += 1;
    }
    return { approved };
  });
  ctx.control('model.dump', () => ({
    summary: storeSummary(s),
    projects: [...s.projects.values()],
    todos: [...s.todos.values()],
    devices: [...s.devices.values()],
    edges: [...s.edges.values()],
    agents: [...s.agents.values()],
    businessContexts: [...s.businessContexts.values()],
  }));
}
