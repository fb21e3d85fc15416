// The service's data, in memory: one store per stand-in process. Users are Better Auth's; this
// store keeps what hangs off a user id. Everything a procedure or a control changes goes through
// the functions here, so a change is published to the frontends that watch it in one place.
import crypto from 'node:crypto';

export const TODO_STATUSES = [
  'PROPOSED', 'DISMISSED', 'TODO', 'SCHEDULED', 'PAUSED', 'POSTPONED', 'REVIEW_REQUESTED', 'RUNNING',
  'WAITING_FOR_USER', 'COMPACTING', 'STOPPING', 'READY', 'READY_CHECKED', 'DONE', 'CANCELLED',
  'CANCELLED_CHECKED', 'ERROR', 'ERROR_CHECKED', 'ARCHIVED', 'DELETED',
];
export const DEVICE_STATUSES = ['ONLINE', 'OFFLINE', 'STOPPED'];

export const newId = () => crypto.randomUUID();

export function createStore() {
  return {
    profiles: new Map(), // userId -> {lastProjectId, projectIdToAgentId, defaultProjectId}
    settings: new Map(), // userId -> settings record
    projects: new Map(), // projectId -> project
    members: new Map(), // projectId -> [{userId, name, email, role}]
    groups: new Map(), // projectId -> [{id, slug, name, description, pinned, archived, order}]
    todos: new Map(), // todoId -> todo
    messages: new Map(), // todoId -> [message], oldest first
    blocks: new Map(), // blockId -> block
    agents: new Map(), // agentSettingsId -> agent settings
    devices: new Map(), // deviceId -> device
    edges: new Map(), // edgeId -> edge
    apiKeys: new Map(), // userId -> [{name, key, isDefault, createdAt}]
    claims: new Map(), // token -> {token, seedProjectId, name, gift, activationPackage, redeemedBy}
    shares: new Map(), // shareId -> {id, text, createdBy, createdAt}
    templates: new Map(), // templateId -> {id, name, description, body, category, requirements}
    surfaces: new Map(), // projectId -> [{id, ref, title, group, createdAt}]: cards agents put on the board
    waits: new Map(), // waitId -> {waitId, userId, todoId, message, expr, repeat, hasWebhook, nextFireAt}
    // Frontend connections: the realtime channel registers each confirmed tab here.
    frontends: new Map(), // tabId -> {userId, send(message), projects:Set, todos:Set}
    publishListeners: new Set(),
    businessContexts: new Map(), // projectId -> the onboarding's business context
    aiReports: [], // {userId, details, createdAt}: AI output users reported
    onboarding: new Map(), // userId -> {completed, todoId, updatedAt}: the user's onboarding document
    agentGlobals: new Map(), // userId -> the user's global agent defaults
    offers: new Map(), // userId -> [{id, title, kind, snoozedUntil, redeemedAt}]: the bell's offers
    voiceSources: new Map(), // projectId -> [{id, url, collectedAt}]: the brand voice's sources
    tiles: new Map(), // gridId -> [{id, q, r, label, color}]
    resources: new Map(), // projectId -> Map(uri -> {uri, name, kind, content, size, modifiedAt})
    metaOauth: new Map(), // userId -> {state, connected, pages}
  };
}

export const profileOf = (s, userId) => {
  if (!s.profiles.has(userId)) s.profiles.set(userId, { lastProjectId: null, projectIdToAgentId: {}, defaultProjectId: null });
  return s.profiles.get(userId);
};

export const isMember = (s, userId, projectId) => (s.members.get(projectId) ?? []).some((m) => m.userId === userId);

export function projectsOf(s, userId) {
  return [...s.projects.values()].filter((p) => p.status !== 'MARKED_DELETED' && isMember(s, userId, p.id));
}

export function addProject(s, { ownerId, ownerName, ownerEmail, name, ...rest }) {
  const now = Date.now();
  const project = { id: newId(), name, ownerId, status: 'ACTIVE', createdAt: now, updatedAt: now, isShared: false, killSwitch: null, ...rest };
  s.projects.set(project.id, project);
  s.members.set(project.id, [{ userId: ownerId, name: ownerName, email: ownerEmail, role: 'owner' }]);
  s.groups.set(project.id, []);
  s.surfaces.set(project.id, []);
  return project;
}

export function addMember(s, projectId, member) {
  s.members.get(projectId).push({ role: 'editor', ...member });
}

export function addGroup(s, projectId, { slug, name, description = '', pinned = false, archived = false, order }) {
  const list = s.groups.get(projectId);
  const group = { id: newId(), projectId, slug, name: name ?? slug, description, pinned, archived, order: order ?? list.length };
  list.push(group);
  return group;
}

export function addTodo(s, { projectId, content, status = 'TODO', creatorId, ...rest }) {
  const now = Date.now();
  const todo = {
    id: newId(),
    projectId,
    content,
    status,
    creatorId,
    ownerId: creatorId,
    agentSettingsId: null,
    groupTag: null,
    starred: false,
    scheduledTimestamp: null,
    createdAt: now,
    updatedAt: now,
    lastActivityAt: now,
    ...rest,
  };
  s.todos.set(todo.id, todo);
  s.messages.set(todo.id, []);
  return todo;
}

export function addMessage(s, todoId, { role, content, blocks = [], createdAt = Date.now() }) {
  const message = { id: newId(), todoId, role, content, createdAt, blockIds: [] };
  for (const b of blocks) {
    const block = { id: newId(), todoId, messageId: message.id, status: 'COMPLETED', ...b };
    s.blocks.set(block.id, block);
    message.blockIds.push(block.id);
  }
  s.messages.get(todoId).push(message);
  const todo = s.todos.get(todoId);
  if (todo) todo.lastActivityAt = Math.max(todo.lastActivityAt, createdAt);
  return message;
}

// A claim link to a copy of `seedProjectId`; usable once.
export function addClaim(s, { seedProjectId, name = null, gift = null, activationPackage = null, token = `clm_${crypto.randomBytes(12).toString('base64url')}` }) {
  const claim = { token, seedProjectId, name, gift, activationPackage, redeemedBy: null };
  s.claims.set(token, claim);
  return claim;
}

// The claimer's own copy of the seed project, with its groups and its todos (not yet started).
// Null when the link is unknown or used.
export function redeemClaim(s, token, user) {
  const claim = s.claims.get(token);
  const seed = claim && s.projects.get(claim.seedProjectId);
  if (!claim || claim.redeemedBy || !seed) return null;
  claim.redeemedBy = user.id;
  const copy = addProject(s, { ownerId: user.id, ownerName: user.name, ownerEmail: user.email, name: seed.name });
  for (const g of s.groups.get(seed.id) ?? []) addGroup(s, copy.id, { slug: g.slug, name: g.name, description: g.description, archived: g.archived });
  for (const t of todosOf(s, seed.id)) addTodo(s, { projectId: copy.id, content: t.content, status: 'TODO', creatorId: user.id, groupTag: t.groupTag });
  return copy;
}

export function addShare(s, { text, createdBy = null }) {
  const share = { id: newId(), text, createdBy, createdAt: Date.now() };
  s.shares.set(share.id, share);
  return share;
}

export function todosOf(s, projectId) {
  return [...s.todos.values()].filter((t) => t.projectId === projectId && t.status !== 'DELETED');
}

// A message to every frontend tab that watches the audience: {userId}, {projectId} or {todoId}.
export function publish(s, message, audience = {}) {
  let delivered = 0;
  for (const [tabId, tab] of s.frontends) {
    const wants =
      (audience.tabId && audience.tabId === tabId) ||
      (audience.userId && tab.userId === audience.userId) ||
      (audience.projectId && tab.projects.has(audience.projectId)) ||
      (audience.todoId && tab.todos.has(audience.todoId));
    if (wants) {
      tab.send(message);
      delivered++;
    }
  }
  for (const fn of s.publishListeners) fn(message, audience);
  return delivered;
}

export function setTodoStatus(s, todoId, status) {
  const todo = s.todos.get(todoId);
  if (!todo) return null;
  todo.status = status;
  todo.updatedAt = todo.lastActivityAt = Date.now();
  todo.statusRev = (todo.statusRev ?? 0) + 1;
  publishStatus(s, todo);
  return todo;
}

// A todo's state reaches the tabs that watch its project as "project:status" (which also tells a
// board to refresh its lists and groups) and the tabs that watch only the todo as "todo:status".
export function publishStatus(s, todo) {
  const payload = {
    projectId: todo.projectId,
    todoId: todo.id,
    status: todo.status,
    content: todo.content,
    groupTag: todo.groupTag ?? null,
    lastActivityAt: todo.lastActivityAt,
    statusRev: todo.statusRev ?? 0,
  };
  let delivered = 0;
  for (const tab of s.frontends.values()) {
    if (tab.projects.has(todo.projectId)) tab.send({ type: 'project:status', payload });
    else if (tab.todos.has(todo.id)) tab.send({ type: 'todo:status', payload });
    else continue;
    delivered++;
  }
  for (const fn of s.publishListeners) fn({ type: 'project:status', payload }, { projectId: todo.projectId, todoId: todo.id });
  return delivered;
}

// The tab's realtime connection, for the channel that owns the frontend socket.
export function registerFrontend(s, tabId, { userId, send }) {
  s.frontends.set(tabId, { userId, send, projects: new Set(), todos: new Set() });
}

export function unregisterFrontend(s, tabId) {
  s.frontends.delete(tabId);
}

export function storeSummary(s) {
  return {
    projects: s.projects.size,
    todos: s.todos.size,
    messages: [...s.messages.values()].reduce((n, l) => n + l.length, 0),
    devices: s.devices.size,
    edges: s.edges.size,
    agents: s.agents.size,
    claims: s.claims.size,
    shares: s.shares.size,
    templates: s.templates.size,
    frontends: s.frontends.size,
  };
}

// --- Agents and the user's global agent defaults.
export function newAgent(s, { userId, name, order, ...rest }) {
  const agent = {
    id: newId(),
    userId,
    name,
    color: null,
    systemMessage: '',
    model: null,
    thinkingLevel: null,
    permissions: { allow: [], ask: [], deny: [] },
    devicesConfig: {},
    contextDocuments: [],
    isDefault: false,
    isSetupAgent: false,
    order,
    createdAt: Date.now(),
    ...rest,
  };
  s.agents.set(agent.id, agent);
  return agent;
}

export function globalAgentSettingsOf(s, userId) {
  if (!s.agentGlobals.has(userId)) {
    s.agentGlobals.set(userId, { systemMessage: '', model: null, thinkingLevel: null, permissions: { allow: [], ask: [], deny: [] }, devicesConfig: {}, edgesMcpConfigs: {} });
  }
  return s.agentGlobals.get(userId);
}
// --- end of agents.
