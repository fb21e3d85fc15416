// Test controls of the onboarding: a user who has just arrived (an empty board, the default and
// the setup agent, no onboarding document), and the documents as they stand.
//
// Controls:
//   onboarding.newUser {email, name?} -> {userId, projectId, agentId, setupAgentId}: a user of the
//                                        auth server with one project and no todo
//   onboarding.documents              -> {documents: {userId: {completed, todoId, updatedAt}}}
//   onboarding.setBusinessContext {projectId, name, brandVoice?} -> the project's business context
import { modelState } from '../model/index.js';
import { addProject, newAgent, profileOf } from '../model/store.js';
import { webAuthState } from './web-auth.js';

export async function attach(ctx) {
  const s = modelState(ctx.state).store;

  ctx.control('onboarding.newUser', async ({ email, name = 'New Arrival' } = {}) => {
    if (typeof email !== 'string' || !email.includes('@')) throw new Error('a new user needs an e-mail address');
    const auth = await webAuthState(ctx.state).auth.$context;
    if (await auth.internalAdapter.findUserByEmail(email)) throw new Error(`${email} exists already`);
    const user = await auth.internalAdapter.createUser({ email, name, emailVerified: true });
    const project = addProject(s, { ownerId: user.id, ownerName: user.name, ownerEmail: user.email, name: 'My board' });
    const agent = newAgent(s, { userId: user.id, name: 'Quellmoth Agent', order: 0, isDefault: true });
    const setup = newAgent(s, { userId: user.id, name: 'Setup Agent', order: 1, isSetupAgent: true });
    const profile = profileOf(s, user.id);
    profile.lastProjectId = project.id;
    profile.defaultProjectId = project.id;
    profile.projectIdToAgentId = { [project.id]: agent.id };
    return { userId: user.id, projectId: project.id, agentId: agent.id, setupAgentId: setup.id };
  });
  ctx.control('onboarding.setBusinessContext', ({ projectId, name, brandVoice = null }) => {
    if (!s.projects.has(projectId)) throw new Error(`no project ${projectId}`);
    if (typeof name !== 'string' || !name) throw new Error('a business context needs a name');
    const context = { projectId, name, brandVoice, updatedAt: Date.now() };
    s.businessContexts.set(projectId, context);
    return context;
  });
  ctx.control('onboarding.documents', () => ({ documents: Object.fromEntries(s.onboarding) }));
}
