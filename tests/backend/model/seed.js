// The data a newcomer signs in to: two users (the known one and a teammate), a shared project with
// a populated board and a personal one, an agent, a device with its edge, an API key, settings.
import { seedRegistry } from './registry.js';
import { chatState } from './chat.js';
import { addClaim, addGroup, addMember, addMessage, addProject, addShare, addTodo, newId, profileOf } from './store.js';

export const SEED_USER = { email: 'newcomer@quellmoth.test', name: 'Nova Newcomer' };
export const SEED_TEAMMATE = { email: 'teammate@quellmoth.test', name: 'Tomas Teammate' };

// The latest representable date: a paused todo scheduled then was never started.
export const NEVER = 8_640_000_000_000_000;

const HOUR = 3_600_000;

export function seedStore(s, users, now = Date.now()) {
  const [me, mate] = users; // {id, name, email}
  const ago = (hours) => now - hours * HOUR;

  const agent = { id: newId(), userId: me.id, name: 'Quellmoth Agent', model: 'standard', isDefault: true, isSetupAgent: false, order: 0 };
  const setup = { id: newId(), userId: me.id, name: 'Setup Agent', model: 'standard', isDefault: false, isSetupAgent: true, order: 1 };
  s.agents.set(agent.id, agent);
  s.agents.set(setup.id, setup);

  const launch = addProject(s, { ownerId: me.id, ownerName: me.name, ownerEmail: me.email, name: 'Launch plan', createdAt: ago(240) });
  launch.isShared = true;
  addMember(s, launch.id, { userId: mate.id, name: mate.name, email: mate.email });
  const personal = addProject(s, { ownerId: me.id, ownerName: me.name, ownerEmail: me.email, name: 'Personal', createdAt: ago(200) });
  for (const slug of ['Research', 'Website', 'Release']) addGroup(s, launch.id, { slug });
  addGroup(s, launch.id, { slug: 'Old ideas', archived: true });

  const todo = (project, content, status, hoursAgo, extra = {}) =>
    addTodo(s, {
      projectId: project.id,
      content,
      status,
      creatorId: me.id,
      agentSettingsId: agent.id,
      createdAt: ago(hoursAgo),
      updatedAt: ago(hoursAgo / 2),
      lastActivityAt: ago(hoursAgo / 2),
      ...extra,
    });

  const survey = todo(launch, 'Survey three competitors and summarise their pricing pages', 'RUNNING', 3, { groupTag: 'Research' });
  addMessage(s, survey.id, { role: 'user', content: 'Survey three competitors and summarise their pricing pages', createdAt: ago(3) });
  addMessage(s, survey.id, {
    role: 'assistant',
    content: 'Looking at the first pricing page now.',
    createdAt: ago(1),
    blocks: [{ kind: 'sh', content: 'curl -s https://example.com/pricing | wc -c', status: 'RUNNING' }],
  });
  // --- The survey's changed file, for the todo page's changes view.
  chatState(s).fileChanges.set(survey.id, [
    { path: 'notes/pricing.md', originalContent: '# Pricing\n', modifiedContent: '# Pricing\n\n- Acme: $12 per seat\n- Globex: $9 per seat\n', blockId: null, edgeId: null },
  ]);
  // --- end of the survey's changed file.
  const interviews = todo(launch, 'Draft interview questions for early users', 'WAITING_FOR_USER', 20, { groupTag: 'Research', starred: true });
  addMessage(s, interviews.id, { role: 'assistant', content: 'Here are ten questions. Which three should go first?', createdAt: ago(2) });
  todo(launch, 'Collect quotes from the beta feedback form', 'DONE', 5, { groupTag: 'Research', lastActivityAt: now - 60_000 });
  todo(launch, 'Write the landing page headline and subtitle', 'REVIEW_REQUESTED', 30, { groupTag: 'Website' });
  todo(launch, 'Fix the broken link in the footer', 'ERROR', 26, { groupTag: 'Website', creatorId: mate.id, ownerId: mate.id });
  todo(launch, 'Compress the hero images', 'DONE', 50, { groupTag: 'Website', creatorId: mate.id, ownerId: mate.id, lastActivityAt: ago(40) });
  todo(launch, 'Add a pricing table to the website', 'TODO', 8, { groupTag: 'Website' });
  const notes = todo(launch, 'Prepare the release notes for 1.0', 'SCHEDULED', 12, { groupTag: 'Release', scheduledTimestamp: now + 24 * HOUR });
  const demo = todo(launch, 'Record a two-minute product demo', 'PAUSED', 70, { groupTag: 'Release', scheduledTimestamp: NEVER });
  todo(launch, 'Announce the launch on the mailing list', 'READY', 16, { groupTag: 'Release', creatorId: mate.id, ownerId: mate.id });
  const uptime = todo(launch, 'Set up an uptime check for the website', 'RUNNING', 6, { creatorId: mate.id, ownerId: mate.id });
  todo(launch, 'Order stickers for the launch party', 'CANCELLED', 90);
  todo(launch, 'Book the venue for the launch party', 'ARCHIVED', 180);
  todo(personal, 'Renew the domain name', 'TODO', 10);
  todo(personal, 'Sort out the receipts folder', 'DONE', 30, { lastActivityAt: ago(28) });
  todo(personal, 'Plan the weekend trip', 'PROPOSED', 2);

  // Scheduled wake-ups: a one-time one for the release notes, a daily one that a webhook also fires.
  const at = (days, hour) => {
    const d = new Date(now);
    d.setDate(d.getDate() + days);
    d.setHours(hour, 0, 0, 0);
    return d.getTime() > now ? d.getTime() : d.getTime() + 24 * HOUR;
  };
  for (const w of [
    { todoId: notes.id, message: 'Publish the release notes', expr: 'tomorrow at 09:00', repeat: false, hasWebhook: false, nextFireAt: at(1, 9) },
    { todoId: uptime.id, message: 'Check the uptime report', expr: 'every day at 08:00', repeat: true, hasWebhook: true, nextFireAt: at(0, 8) },
  ]) {
    const waitId = newId();
    s.waits.set(waitId, { waitId, userId: me.id, ...w });
  }

  const profile = profileOf(s, me.id);
  profile.lastProjectId = launch.id;
  profile.defaultProjectId = launch.id;
  profile.projectIdToAgentId = { [launch.id]: agent.id };
  profileOf(s, mate.id).lastProjectId = launch.id;
  s.settings.set(me.id, { theme: 'system', todoContributorFilter: {}, showProjectPickerInSidebar: 'auto' });

  const device = {
    id: newId(),
    userId: me.id,
    name: 'nova-laptop',
    kind: 'bridge',
    platform: 'linux',
    status: 'ONLINE',
    workspacePaths: ['/home/nova/projects/launch'],
    lastSeenAt: ago(0.1),
  };
  s.devices.set(device.id, device);
  const edge = { id: newId(), userId: me.id, deviceId: device.id, name: 'nova-laptop', status: 'ONLINE', connectedAt: ago(4), workspacepaths: [...device.workspacePaths] };
  s.edges.set(edge.id, edge);
  s.apiKeys.set(me.id, [{ name: 'default', key: `qm_${newId().replaceAll('-', '')}`, isDefault: true, createdAt: ago(240) }]);

  // A starter project of the teammate's, offered through a claim link; a shared prompt; templates.
  const starter = addProject(s, { ownerId: mate.id, ownerName: mate.name, ownerEmail: mate.email, name: 'Starter: newsletter' });
  addGroup(s, starter.id, { slug: 'Setup' });
  for (const content of ['Pick a newsletter tool and create the list', 'Write the welcome e-mail', 'Add a sign-up form to the website']) {
    addTodo(s, { projectId: starter.id, content, status: 'TODO', creatorId: mate.id, groupTag: 'Setup' });
  }
  const claim = addClaim(s, { seedProjectId: starter.id, name: starter.name, token: 'claim-newsletter' });
  const share = addShare(s, { text: 'Find five podcasts about indie software and draft a pitch for each', createdBy: mate.id });
  const templates = [
    {
      id: 'competitor-pricing',
      name: 'Competitor pricing review',
      description: 'Compare the pricing pages of your closest competitors',
      category: 'research',
      body: 'You compare pricing pages carefully and cite every figure.\n\n## Your task:\nReview the pricing of three competitors and summarise it in a table.\n\n## Steps:\n1. Find each pricing page\n2. Note plans and prices\n\n## Output:\nA table and three takeaways.',
      requirements: ['browser'],
    },
    { id: 'weekly-report', name: 'Weekly report', description: 'Summarise what happened this week', category: 'writing', body: '', requirements: [] },
  ];
  for (const t of templates) s.templates.set(t.id, t);

  // --- The machines' kinds, and the user's cloud desktop.
  device.deviceType = 'PC';
  edge.deviceType = 'PC';
  const cloud = { id: newId(), userId: me.id, name: 'Cloud desktop', kind: 'cloud', deviceType: 'SANDBOX', platform: 'linux', status: 'ONLINE', workspacePaths: ['/workspace'], lastSeenAt: ago(0.1) };
  s.devices.set(cloud.id, cloud);
  // --- end of the machines.

  // --- A todo shared by link: in a project of the teammate's that the newcomer is no member of.
  const lab = addProject(s, { ownerId: mate.id, ownerName: mate.name, ownerEmail: mate.email, name: 'Tomas: side projects', createdAt: ago(100) });
  const shared = addTodo(s, {
    projectId: lab.id,
    content: 'Compare three static site generators for the docs',
    status: 'READY_CHECKED',
    creatorId: mate.id,
    createdAt: ago(9),
    lastActivityAt: ago(8),
    isPublic: true,
  });
  const sharedQuestion = addMessage(s, shared.id, { role: 'user', content: 'Compare three static site generators for our docs: build speed, themes and search.', createdAt: ago(9) });
  sharedQuestion.userId = mate.id;
  // Its readers are no members of the project, so the message names its author itself.
  Object.assign(sharedQuestion, { userName: mate.name, userImage: null });
  addMessage(s, shared.id, {
    role: 'assistant',
    content: '',
    createdAt: ago(8.9),
    blocks: [{ type: 'text', content: 'Astro builds the docs in 4 s and has the most themes; Hugo is fastest (1 s) but its templates are harder; Eleventy sits between and needs a search plug-in.', generationCompleted: true }],
  });
  // --- end of the shared todo.
  // --- Waiting first messages: the scheduled release notes and the demo that waits for a start.
  const waiting = (t, content, at) => Object.assign(addMessage(s, t.id, { role: 'user', content, createdAt: t.createdAt }), { userId: me.id, scheduledTimestamp: at });
  waiting(notes, 'Prepare the release notes for 1.0 from the merged pull requests', notes.scheduledTimestamp);
  waiting(demo, 'Record a two-minute product demo of the board and the todo page', NEVER);
  // --- end of the waiting messages.
  // --- The seeded user went through the set-up before; its todo is gone.
  s.onboarding.set(me.id, { completed: true, todoId: null, updatedAt: ago(240) });
  // --- end of the onboarding.

  // --- The registry's catalogue.
  seedRegistry(s);
  // --- end of the registry.

  return { launch, personal, agent, device, edge, starter, claim, share, templates, cloud, lab, shared };
}
