// The onboarding todo: when the board's first display makes it, that it is made once and tried
// again on a later display after a failure, and "Show setup again" in the settings.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders, testQueryClient } from '../../testing/render';
import { rpcError, stubRpc } from '../../testing/fakeRpc';
import type { OnboardingDocument, Project } from '../../lib/api/router';
import { registerNavigator } from '../../entities/workspace';
import { SettingsDialog, openSettings } from '../settings';
import { useViewStore } from '../../entities/projects';
import { forgetOnboardingAttempts, useFirstDisplayOnboarding } from './hooks/useFirstDisplayOnboarding';
import { wantsOnboardingTodo, type FirstDisplay } from './utils/firstDisplay';
import { ONBOARDING_TEXT } from './api/onboardingTodo';

configure({ asyncUtilTimeout: 5000 });

const project = (id: string, todoCount: number | undefined): Project => ({ id, name: id, ownerId: 'u1', status: 'ACTIVE', createdAt: 0, todoCount });
const fresh: OnboardingDocument = { completed: false, todoId: null };

describe('whether the first display makes the onboarding todo', () => {
  const base: FirstDisplay = { userId: 'u1', projectId: 'p1', projects: [project('p1', 0), project('p2', 0)], boardTodoCount: 0, document: fresh };
  it.each<[string, Partial<FirstDisplay>, boolean]>([
    ['a newcomer with empty boards', {}, true],
    ['no user', { userId: null }, false],
    ['projects still loading', { projects: undefined }, false],
    ['the document still loading', { document: undefined }, false],
    ['the board still loading', { boardTodoCount: undefined }, false],
    ['a todo on this board', { boardTodoCount: 1 }, false],
    ['a todo in another project', { projects: [project('p1', 0), project('p2', 3)] }, false],
    ['a project whose count is unknown', { projects: [project('p1', 0), project('p2', undefined)] }, false],
    ['a finished set-up', { document: { completed: true, todoId: null } }, false],
    ['a set-up linked to its todo', { document: { completed: false, todoId: 't9' } }, false],
  ])('%s', (_name, patch, wanted) => {
    expect(wantsOnboardingTodo({ ...base, ...patch })).toBe(wanted);
  });
});

function Board({ userId = 'u1' }: { userId?: string }) {
  useFirstDisplayOnboarding({ userId, projectId: 'p1', boardTodoCount: 0, enabled: true });
  return <p>board</p>;
}

const created = (input: unknown) => {
  const i = input as { todoId: string; projectId: string; content: string; agentSettings: string | null };
  return { id: i.todoId, projectId: i.projectId, content: i.content, status: 'TODO', agentSettingsId: i.agentSettings, createdAt: 1 };
};

beforeEach(() => {
  forgetOnboardingAttempts();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  registerNavigator(null);
});

describe('the board first display', () => {
  it('makes the todo once with the setup agent; a failure is tried again on a later display only', async () => {
    let document: OnboardingDocument = { ...fresh };
    let failNext = true;
    const rpc = stubRpc({
      'project.list': () => [project('p1', 0)],
      'onboarding.get': () => document,
      'agentSettings.list': () => [{ id: 'a1', name: 'Agent', isDefault: true }, { id: 'setup', name: 'Setup Agent', isSetupAgent: true }],
      'project.createTodo': (input) => {
        if (failNext) {
          failNext = false;
          throw rpcError('INTERNAL_SERVER_ERROR', 500, 'down');
        }
        return created(input);
      },
      'onboarding.update': (input) => (document = { ...document, ...(input as Partial<OnboardingDocument>) }),
    });
    const creations = () => rpc.calls.filter((c) => c.path === 'project.createTodo');

    const qc = testQueryClient();
    const first = renderWithProviders(<Board />, qc);
    await waitFor(() => expect(creations()).toHaveLength(1));
    // The same display re-renders (a refetch) without trying again.
    await act(() => qc.invalidateQueries());
    expect(creations()).toHaveLength(1);
    expect(rpc.calls.some((c) => c.path === 'onboarding.update')).toBe(false);
    first.unmount();

    // A later display tries again and links the todo; the next one finds it linked.
    const second = renderWithProviders(<Board />, qc);
    await waitFor(() => expect(document.todoId).not.toBeNull());
    const made = creations()[1]!.input as { content: string; agentSettings: string; projectId: string; todoId: string };
    expect(made).toMatchObject({ projectId: 'p1', content: ONBOARDING_TEXT, agentSettings: 'setup' });
    expect(document).toMatchObject({ completed: false, todoId: made.todoId });
    second.unmount();
    renderWithProviders(<Board />, qc);
    await act(() => qc.invalidateQueries());
    expect(creations()).toHaveLength(2);
  });

  it('two boards shown at once make one todo', async () => {
    const rpc = stubRpc({
      'project.list': () => [project('p1', 0)],
      'onboarding.get': () => fresh,
      'agentSettings.list': () => [],
      'project.createTodo': (input) => created(input),
      'onboarding.update': (input) => ({ ...fresh, ...(input as object) }),
    });
    renderWithProviders(
      <>
        <Board />
        <Board />
      </>,
    );
    await waitFor(() => expect(rpc.calls.some((c) => c.path === 'onboarding.update')).toBe(true));
    expect(rpc.calls.filter((c) => c.path === 'project.createTodo')).toHaveLength(1);
    expect((rpc.calls.find((c) => c.path === 'project.createTodo')!.input as { agentSettings: unknown }).agentSettings).toBeNull();
  });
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
