// The registry of ready-made todos: templates with their categories, packs of templates, likes
// per user, and which templates the service suggests for a business.
export function seedRegistry(s) {
  const more = [
    {
      id: 'weekly-linkedin-post',
      name: 'Weekly LinkedIn post',
      description: 'Draft one post a week from what the company shipped',
      body: 'You write in the brand voice and keep posts under 200 words.\n\n## Your task:\nDraft this week\'s LinkedIn post from the changelog.',
      categories: ['linkedin', 'blog'],
      requirements: ['extension:browser'],
      agentConfig: { name: 'Social Writer', color: '#3b82f6', privatePrompt: false },
    },
    {
      id: 'seo-audit',
      name: 'SEO audit of the landing page',
      description: 'Find missing titles, slow pages and broken links',
      body: '## Your task:\nAudit the landing page for search engines and list fixes by impact.',
      categories: ['seo', 'analytics'],
      requirements: ['cli:lighthouse', 'codebase:website'],
      agentConfig: { name: 'SEO Auditor', color: '#10b981', privatePrompt: true },
    },
    {
      id: 'newsletter-digest',
      name: 'Monthly newsletter digest',
      description: 'Collect the month\'s posts into a newsletter issue',
      body: '## Steps:\n1. Gather the posts\n2. Write the issue',
      categories: ['newsletter', 'email'],
      requirements: [],
    },
  ];
  for (const t of more) s.templates.set(t.id, t);
  // --- A template that needs a tool of the CLI catalogue and a code folder.
  s.templates.set('release-notes-from-github', {
    id: 'release-notes-from-github',
    name: 'Release notes from GitHub',
    description: 'Turn the merged pull requests since the last tag into release notes',
    body: '## Your task:\nList the pull requests merged since the last release and write the notes, grouped by kind.',
    categories: ['development'],
    requirements: ['cli:gh', 'codebase:repository'],
    agentConfig: { name: 'Release Writer', color: '#8b5cf6', privatePrompt: false },
  });
  // --- end of the template that needs a CLI tool.
  // The two older seed templates get categories of the catalogue.
  const older = { 'competitor-pricing': ['analytics', 'crm'], 'weekly-report': ['operations'] };
  for (const [id, categories] of Object.entries(older)) if (s.templates.has(id)) s.templates.get(id).categories = categories;
  s.templates.get('competitor-pricing').agentConfig = { name: 'Pricing Analyst', color: '#f59e0b', privatePrompt: false };
  s.registry = {
    packs: [
      { id: 'social-starter', name: 'Social starter', description: 'A steady presence on social networks', todoIds: ['weekly-linkedin-post', 'newsletter-digest'] },
      { id: 'growth-basics', name: 'Growth basics', description: 'Know where you stand', todoIds: ['seo-audit', 'competitor-pricing'] },
    ],
    likes: new Map([['competitor-pricing', new Set(['seed-a', 'seed-b'])], ['seo-audit', new Set(['seed-a'])]]), // templateId -> Set(userId)
    uses: new Map([['competitor-pricing', 41], ['seo-audit', 17], ['weekly-linkedin-post', 8]]),
    suggested: ['seo-audit', 'weekly-linkedin-post'],
  };
}

export function registryStats(s, userId) {
  const out = {};
  for (const id of s.templates.keys()) {
    const likers = s.registry.likes.get(id) ?? new Set();
    out[id] = { likes: likers.size, isLiked: likers.has(userId), uses: s.registry.uses.get(id) ?? 0 };
  }
  return out;
}

export function toggleLike(s, userId, templateId) {
  if (!s.registry.likes.has(templateId)) s.registry.likes.set(templateId, new Set());
  const likers = s.registry.likes.get(templateId);
  if (likers.has(userId)) likers.delete(userId);
  else likers.add(userId);
  return { likes: likers.size, isLiked: likers.has(userId) };
}
