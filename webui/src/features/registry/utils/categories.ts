// The registry's category groups (with the hue that colours their categories) and categories.
export interface CategoryGroup {
  id: string;
  name: string;
  hue: number;
}
export interface Category {
  id: string;
  name: string;
  group: string;
}

export const CATEGORY_GROUPS: readonly CategoryGroup[] = [
  { id: 'social', name: 'Social', hue: 220 },
  { id: 'other', name: 'Other', hue: 280 },
  { id: 'search', name: 'Search', hue: 190 },
  { id: 'affiliate', name: 'Affiliate', hue: 340 },
  { id: 'sales', name: 'Sales', hue: 45 },
  { id: 'ads', name: 'Ads', hue: 130 },
];

const c = (id: string, name: string, group: string): Category => ({ id, name, group });

export const CATEGORIES: readonly Category[] = [
  c('facebook', 'Facebook', 'social'),
  c('instagram', 'Instagram', 'social'),
  c('tiktok', 'TikTok', 'social'),
  c('twitter', 'X/Twitter', 'social'),
  c('linkedin', 'LinkedIn', 'social'),
  c('reddit', 'Reddit', 'social'),
  c('seo', 'SEO', 'search'),
  c('blog', 'Blog', 'search'),
  c('backlinks', 'Backlinks', 'search'),
  c('keywords', 'Keywords', 'search'),
  c('aso', 'ASO', 'search'),
  c('ai-search', 'Agentic SEO', 'search'),
  c('directories', 'Directories', 'search'),
  c('google-ads', 'Google Ads', 'ads'),
  c('meta-ads', 'Meta Ads', 'ads'),
  c('reviews', 'Reviews', 'other'),
  c('analytics', 'Analytics', 'other'),
  c('monitoring', 'Monitoring', 'other'),
  c('finance', 'Finance', 'other'),
  c('legal', 'Legal', 'other'),
  c('development', 'Development', 'other'),
  c('operations', 'Operations', 'other'),
  c('email', 'Email', 'sales'),
  c('newsletter', 'Newsletter', 'sales'),
  c('crm', 'CRM', 'sales'),
  c('affiliate', 'Affiliate', 'affiliate'),
  c('partnerships', 'Partnerships', 'affiliate'),
];

const byId = new Map(CATEGORIES.map((x) => [x.id, x]));
const groupById = new Map(CATEGORY_GROUPS.map((g) => [g.id, g]));

export const categoryOf = (id: string): Category | undefined => byId.get(id);
export const isGroupId = (id: string): boolean => groupById.has(id);

// A category's colour is its group's hue; 0 for a category outside every group.
export function categoryHue(id: string): number {
  const group = byId.get(id)?.group;
  return (group && groupById.get(group)?.hue) || 0;
}
