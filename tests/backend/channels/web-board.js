// Test controls of the board: boards made in bulk, the reorder replies held and released,
// scheduled waits and agents' board cards, and a kill switch set as the service would.
//
// Controls:
//   board.addTodos {projectId?, count, groups?, ungrouped?, status?, prefix?, everyMs?, activeMs?,
//                  startIndex?} -> {ids, slugs}: `groups` new groups sharing `count` todos,
//                                        `ungrouped` more without a group (default project: the
//                                        seed's "Launch plan"); the i-th made `everyMs` (1 min)
//                                        times (startIndex + i) ago, active for `activeMs` (0)
//   board.holdReorder                 -> project.reorderGroups replies wait until released
//   board.releaseReorder              -> answers the held replies
//   board.reorders                    -> {reorders: [{projectId, slugs, at}]}
//   board.addWait {todoId, message?, expr?, repeat?, hasWebhook?, nextFireAt?} -> {waitId}
//   board.addSurface {projectId?, ref, title?, group?} -> {id}, with "project:surfaces_updated"
//   board.setKillSwitch {projectId?, scope, userId?, auto?} -> the switch, with "project:kill_switch"
import { addBoard, boardState, holdReplies, releaseReplies } from '../model/board.js';
import { modelState } from '../model/index.js';
import { newId, publish } from '../model/store.js';

export async function attach(ctx) {
  const model = modelState(ctx.state);
  const board = boardState(ctx.state);
  const s = model.store;
  const seedProject = () => model.seeded?.ids.launch.id;
  const seedUser = () => model.seeded?.users[0].id;
  const projectOf = (projectId = seedProject()) => {
    const project = s.projects.get(projectId);
    if (!project) throw new Error(`no project ${projectId}`);
    return project;
  };

  ctx.control('board.addTodos', ({ projectId, ...opts } = {}) => {
    const project = projectOf(projectId);
    return addBoard(s, { projectId: project.id, creatorId: project.ownerId, ...opts });
  });
  ctx.control('board.holdReorder', () => {
    holdReplies(board);
    return { ok: true };
  });
  ctx.control('board.releaseReorder', () => {
    releaseReplies(board);
    return { ok: true };
  });
  ctx.control('board.reorders', () => ({ reorders: board.reorders }));
  ctx.control('board.addWait', ({ todoId, message = '', expr = '', repeat = false, hasWebhook = false, nextFireAt = null, userId = seedUser() }) => {
    if (!s.todos.has(todoId)) throw new Error(`no todo ${todoId}`);
    const wait = { waitId: newId(), userId, todoId, message, expr, repeat, hasWebhook, nextFireAt };
    s.waits.set(wait.waitId, wait);
    return { waitId: wait.waitId };
  });
  ctx.control('board.addSurface', ({ projectId, ref, title = null, group = null }) => {
    const project = projectOf(projectId);
    const surface = { id: newId(), ref, title, group, createdAt: Date.now() };
    s.surfaces.get(project.id).push(surface);
    publish(s, { type: 'project:surfaces_updated', payload: { projectId: project.id } }, { projectId: project.id });
    return { id: surface.id };
  });
  ctx.control('board.setKillSwitch', ({ projectId, scope, userId = seedUser(), auto = false }) => {
    const project = projectOf(projectId);
    project.killSwitch = scope ? { scope, userId, auto, limit: 30, pressedAt: Date.now() } : null;
    publish(s, { type: 'project:kill_switch', payload: { projectId: project.id } }, { projectId: project.id });
    return { killSwitch: project.killSwitch };
  });
}
