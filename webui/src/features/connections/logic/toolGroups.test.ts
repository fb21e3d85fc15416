import { describe, expect, it } from 'vitest';
import { toolCatalog, type ToolEntry } from '../../../entities/tools';
import { connectableTools } from '../components/ToolConnectionsPanel';
import { toolGroups } from './toolGroups';

const entry = (label: string, category: ToolEntry['category'], more: Partial<ToolEntry> = {}): ToolEntry => ({ label, summary: '', description: '', category, installer: 'npm', ...more });

describe('the tools tab list', () => {
  const tools: [string, ToolEntry][] = [
    ['wrangler', entry('Wrangler', 'deployment', { summary: 'Cloudflare Workers' })],
    ['gh', entry('GitHub CLI', 'development', { aliases: ['github'] })],
    ['vercel', entry('Vercel', 'deployment')],
    ['stripe', entry('Stripe', 'payments', { description: 'Charges, refunds and webhooks' })],
  ];

  it('groups every tool by category in the catalogue order, names sorted within a group', () => {
    expect(toolGroups(tools, '').map((g) => [g.label, g.tools.map(([k]) => k)])).toEqual([
      ['Development', ['gh']],
      ['Deployment', ['vercel', 'wrangler']],
      ['Payments', ['stripe']],
    ]);
  });

  it.each([
    ['a name, any case', 'VERCEL', ['vercel']],
    ['an alias', 'github', ['gh']],
    ['the summary', 'cloudflare', ['wrangler']],
    ['the description', 'refunds', ['stripe']],
    ['a category', 'deploy', ['vercel', 'wrangler']],
    ['every word, anywhere', 'payments webhooks', ['stripe']],
    ['nothing', 'kubernetes', []],
  ])('finds tools by %s', (_name, search, keys) => {
    expect(toolGroups(tools, search).flatMap((g) => g.tools.map(([k]) => k))).toEqual(keys);
  });

  it('covers the whole shipped catalogue: no connectable tool is left out of a group', () => {
    const all = connectableTools();
    const grouped = toolGroups(all, '');
    expect(grouped.reduce((n, g) => n + g.tools.length, 0)).toBe(all.length);
    expect(grouped.every((g) => g.label && !g.label.includes('undefined'))).toBe(true);
    expect(Object.keys(toolCatalog).length).toBeGreaterThan(all.length);
  });
});
