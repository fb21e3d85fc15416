// "Show setup again" in the settings: it opens the open setup todo, or makes a new one after a
// finished set-up, keeping the business context.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../testing/render';
import { rpcError, stubRpc } from '../../testing/fakeRpc';
import type { OnboardingDocument, Project } from '../../lib/api/router';
import { registerNavigator } from '../../entities/workspace';
import { useViewStore } from '../../entities/projects';
import { SettingsDialog } from '.';
import { openSettings } from '../../entities/settings';

configure({ asyncUtilTimeout: 5000 });

const project = (id: string, todoCount: number | undefined): Project => ({ id, name: id, ownerId: 'u1', status: 'ACTIVE', createdAt: 0, todoCount });

const created = (input: unknown) => {
  const i = input as { todoId: string; projectId: string; content: string; agentSettings: string | null };
  return { id: i.todoId, projectId: i.projectId, content: i.content, status: 'TODO', agentSettingsId: i.agentSettings, createdAt: 1 };
};

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  registerNavigator(null);
});

describe('"Show setup again"', () => {
  const handlers = (document: OnboardingDocument, todos: Record<string, { status: string; projectId: string }> = {}) =>
    stubRpc({
      'project.list': () => [project('p1', 4)],
      'businessContext.get': () => ({ name: 'Acme', brandVoice: 'Warm' }),
      'onboarding.get': () => document,
      'todo.get': (input) => {
        const t = todos[(input as { todoId: string }).todoId];
        if (!t) throw rpcError('NOT_FOUND', 404, 'Todo not found');
        return { id: (input as { todoId: string }).todoId, content: 'x', createdAt: 1, messages: [], ...t };
      },
      'agentSettings.list': () => [{ id: 'setup', name: 'Setup Agent', isSetupAgent: true }],
      'project.createTodo': (input) => created(input),
      'onboarding.update': (input) => ({ ...document, ...(input as object) }),
    });

  async function clickShowAgain() {
    const paths: string[] = [];
    registerNavigator((p) => paths.push(p));
    useViewStore.setState({ projectId: 'p1' });
    renderWithProviders(<SettingsDialog />);
    act(() => openSettings('context'));
    const dialog = screen.getByRole('dialog', { name: 'Settings' });
    await within(dialog).findByDisplayValue('Acme');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Show setup again' }));
    await waitFor(() => expect(paths).toHaveLength(1));
    return paths[0]!;
  }

  it('after a finished set-up makes a new setup todo, links it and opens it, keeping the business context', async () => {
    const rpc = handlers({ completed: true, todoId: 'old' }, { old: { status: 'DONE', projectId: 'p1' } });
    const path = await clickShowAgain();
    const made = rpc.calls.find((c) => c.path === 'project.createTodo')!.input as { todoId: string; agentSettings: string };
    expect(made.agentSettings).toBe('setup');
    expect(path).toBe(`/t/${made.todoId}`);
    expect(rpc.calls.find((c) => c.path === 'onboarding.update')!.input).toEqual({ completed: false, todoId: made.todoId });
    expect(rpc.calls.some((c) => c.path.startsWith('businessContext.') && c.path !== 'businessContext.get')).toBe(false);
    expect(screen.queryByRole('dialog', { name: 'Settings' })).toBeNull();
  });

  it.each([
    ['an open setup todo is shown again instead of making another', { t1: { status: 'WAITING_FOR_USER', projectId: 'p1' } }, '/t/t1', 0],
    ['a linked todo that is gone gets a new one', {}, null, 1],
    ['a linked todo of another project gets a new one there', { t1: { status: 'RUNNING', projectId: 'p2' } }, null, 1],
  ])('%s', async (_name, todos, expected, creations) => {
    const rpc = handlers({ completed: false, todoId: 't1' }, todos);
    const path = await clickShowAgain();
    expect(rpc.calls.filter((c) => c.path === 'project.createTodo')).toHaveLength(creations);
    if (expected) expect(path).toBe(expected);
    else expect(path).not.toBe('/t/t1');
  });

  it('a refused creation says so and leaves the dialog open', async () => {
    stubRpc({
      'project.list': () => [project('p1', 4)],
      'businessContext.get': () => null,
      'onboarding.get': () => ({ completed: true, todoId: null }),
      'agentSettings.list': () => [],
      'project.createTodo': () => {
        throw rpcError('FORBIDDEN', 403, 'Usage limit');
      },
    });
    const { useToastStore } = await import('../../components/ui/toast');
    useToastStore.setState({ notices: [] });
    useViewStore.setState({ projectId: 'p1' });
    renderWithProviders(<SettingsDialog />);
    act(() => openSettings('context'));
    const dialog = screen.getByRole('dialog', { name: 'Settings' });
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Show setup again' }));
    await waitFor(() => expect(useToastStore.getState().notices.map((n) => n.text)).toContain('The setup could not be shown again: Usage limit'));
    expect(screen.getByRole('dialog', { name: 'Settings' })).toBeTruthy();
  });
});
