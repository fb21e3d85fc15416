// The registry's filters, and the page against scripted RPC answers.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createRootRoute, createRoute } from '@tanstack/react-router';
import { renderRoute } from '../../testing/render';
import { rpcError, stubRpc, type RpcHandlers } from '../../testing/fakeRpc';
import { useToastStore } from '../../components/ui/toast';
import type { TemplatePack, TodoTemplate } from '../../lib/api/router';
import { useViewStore } from '../../entities/projects';
import { RegistryPage } from './components/RegistryPage';
import { filterRegistry } from './utils/filters';
import { categoryHue } from './utils/categories';
import { startInput } from './api/startTemplate';

const tpl = (id: string, categories: string[], extra: Partial<TodoTemplate> = {}): TodoTemplate => ({ id, name: id, description: '', body: '', categories, ...extra });
const TEMPLATES = [
  tpl('li-post', ['linkedin'], { name: 'LinkedIn post', description: 'A weekly post' }),
  tpl('seo-audit', ['seo', 'analytics'], { body: 'Check the META titles' }),
  tpl('ads-report', ['google-ads'], { description: 'Spend per campaign' }),
  tpl('loner', ['unknown-category']),
];
const PACKS: TemplatePack[] = [
  { id: 'social', name: 'Social starter', description: 'Be seen', todoIds: ['li-post', 'ads-report'] },
  { id: 'growth', name: 'Growth basics', description: 'Where you stand', todoIds: ['seo-audit'] },
];
const ids = (r: ReturnType<typeof filterRegistry>) => [r.templates.map((t) => t.id), r.packs.map((p) => [p.id, p.templates.map((t) => t.id)])];

describe('registry filters', () => {
  it.each([
    ['all', '', [['li-post', 'seo-audit', 'ads-report', 'loner'], [['social', ['li-post', 'ads-report']], ['growth', ['seo-audit']]]]],
    // A group keeps templates with any category of it; the pack stays with the template that passes.
    ['social', '', [['li-post'], [['social', ['li-post']]]]],
    ['other', '', [['seo-audit'], [['growth', ['seo-audit']]]]],
    ['google-ads', '', [['ads-report'], [['social', ['ads-report']]]]],
    ['reddit', '', [[], []]],
    // Search: name, description and body, any case.
    ['all', 'linkedin', [['li-post'], [['social', ['li-post']]]]],
    ['all', 'CAMPAIGN', [['ads-report'], [['social', ['ads-report']]]]],
    ['all', 'meta titles', [['seo-audit'], [['growth', ['seo-audit']]]]],
    // A pack found by its own name or description keeps its templates of the category.
    ['all', 'starter', [[], [['social', ['li-post', 'ads-report']]]]],
    ['ads', 'be seen', [[], [['social', ['ads-report']]]]],
    ['search', 'be seen', [[], []]],
  ])('category %s, search "%s"', (category, search, expected) => {
    expect(ids(filterRegistry(TEMPLATES, PACKS, category, search))).toEqual(expected);
  });

  it('colours a category by its group, 0 outside every group', () => {
    expect([categoryHue('linkedin'), categoryHue('crm'), categoryHue('unknown-category')]).toEqual([220, 45, 0]);
  });

  it('starts an unedited template by its id, an edited one with its text and agent', () => {
    const t = tpl('seo-audit', [], { name: 'SEO audit', body: 'Audit it', agentConfig: { name: '  Auditor ' } });
    expect(startInput('p1', t, 'Audit it')).toEqual({ projectId: 'p1', specId: 'seo-audit', scheduledTimestamp: 0 });
    expect(startInput('p1', t, 'Audit the blog', 'Growth')).toEqual({
      projectId: 'p1',
      systemMessage: 'Audit it',
      content: 'Audit the blog',
      agentName: 'Auditor',
      groupTag: 'Growth',
      scheduledTimestamp: 0,
    });
  });
});

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';

function handlers(extra: RpcHandlers = {}): RpcHandlers {
  return {
    'todoRegistry.listTemplates': () => TEMPLATES,
    'todoRegistry.listPacks': () => PACKS,
    'todoRegistry.getAllStats': () => ({ 'li-post': { likes: 4, isLiked: false }, 'seo-audit': { likes: 1, isLiked: true } }),
    'todoRegistry.getAllTemplateMeta': () => ({ 'seo-audit': { suggested: true } }),
    'businessContext.get': () => ({ name: 'Nova Bakery' }),
    ...extra,
  };
}

async function openPage(h: RpcHandlers, path = '/todos') {
  const rpc = stubRpc(h);
  const root = createRootRoute();
  const tree = root.addChildren([
    createRoute({ getParentRoute: () => root, path: '/todos', component: RegistryPage, validateSearch: (s: Record<string, unknown>) => s as { search?: string; category?: string } }),
  ]);
  const rendered = await renderRoute(path, { routeTree: tree });
  return { rpc, router: rendered.router };
}

// A loaded machine answers slowly; waits stay bounded but generous.
configure({ asyncUtilTimeout: 5000 });

beforeEach(() => {
  useToastStore.setState({ notices: [] });
  useViewStore.setState({ projectId: P, status: 'ready' });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('the registry page', () => {
  it('a like flips at once and flips back when the service refuses it', async () => {
    let release!: (v: unknown) => void;
    const { rpc } = await openPage(handlers({ 'todoRegistry.toggleLike': () => new Promise((_ok, no) => (release = () => no(rpcError('INTERNAL_SERVER_ERROR', 500, 'boom')))) }));
    const all = await screen.findByRole('region', { name: 'All templates' });
    const like = await within(all).findByRole('button', { name: 'Like LinkedIn post' });
    await waitFor(() => expect((like as HTMLButtonElement).disabled).toBe(false));
    await userEvent.click(like);
    const unlike = within(all).getByRole('button', { name: 'Unlike LinkedIn post' });
    expect([unlike.getAttribute('aria-pressed'), unlike.textContent?.trim()]).toEqual(['true', '♥ 5']);
    await waitFor(() => expect(rpc.calls.some((c) => c.path === 'todoRegistry.toggleLike')).toBe(true));
    release(undefined);
    const back = await within(all).findByRole('button', { name: 'Like LinkedIn post' });
    expect([back.getAttribute('aria-pressed'), back.textContent?.trim()]).toEqual(['false', '♡ 4']);
    expect(useToastStore.getState().notices.map((n) => n.title)).toEqual(['Error']);
  });

  it('suggests for the business, and keeps the filters in the address once typing pauses', async () => {
    const { router } = await openPage(handlers(), '/todos?category=social');
    const all = await screen.findByRole('region', { name: 'All templates' });
    expect(within(all).getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual(['LinkedIn post']);
    expect(screen.queryByRole('region', { name: 'Suggested' }), 'the suggested template is not social').toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'All' }));
    await waitFor(() => expect(router.state.location.search).toEqual({}));
    expect(await within(await screen.findByRole('region', { name: 'Suggested' })).findByRole('heading', { name: 'Suggested for Nova Bakery' })).toBeTruthy();
    await userEvent.type(screen.getByRole('searchbox', { name: 'Search templates' }), 'campaign');
    expect(within(screen.getByRole('region', { name: 'All templates' })).getAllByRole('listitem')).toHaveLength(1);
    await waitFor(() => expect(router.state.location.search).toEqual({ search: 'campaign' }));
  });
});
