// The onboarding todo: when the board's first display makes it, that it is made once and tried
// again on a later display after a failure.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, waitFor } from '@testing-library/react';
import { renderWithProviders, testQueryClient } from '../../testing/render';
import { rpcError, stubRpc } from '../../testing/fakeRpc';
import type { OnboardingDocument, Project } from '../../lib/api/router';
import { registerNavigator } from '../workspace';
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
