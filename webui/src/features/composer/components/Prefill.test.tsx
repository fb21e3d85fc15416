// The new-todo composer and the prefill other screens leave: taken once, by one composer, into
// the field; typed in when asked; never by a todo's chat composer.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc } from '../../../testing/fakeRpc';
import { prefillNewTodo, usePrefillStore } from '../../../entities/todos';
import { Composer } from './Composer';

const T = '0a1b2c3d-4e5f-4a6b-9c8d-000000000001';
const field = () => screen.getByRole<HTMLTextAreaElement>('textbox', { name: 'Message' });

beforeEach(() => {
  usePrefillStore.setState({ prefill: null });
  localStorage.clear();
});
afterEach(cleanup);

describe('the prefill', () => {
  it('lands in the composer on screen, replacing its text, and is gone from the store', async () => {
    renderWithProviders(<Composer variant="cta" projectId="p1" />);
    const user = userEvent.setup();
    await user.type(field(), 'half a thought');
    act(() => prefillNewTodo('Fix this failed terminal run on device "studio": Install gh'));
    expect(field().value).toBe('Fix this failed terminal run on device "studio": Install gh');
    expect(usePrefillStore.getState().prefill).toBeNull();
  });

  it('waits for the next new-todo composer; one shown later starts empty', () => {
    prefillNewTodo('Help me connect gh (gh) on studio');
    const first = renderWithProviders(<Composer variant="cta" projectId="p1" />);
    expect(field().value).toBe('Help me connect gh (gh) on studio');
    first.unmount();
    renderWithProviders(<Composer variant="cta" projectId="p1" />);
    expect(field().value).toBe('');
  });

  it('a todo chat composer leaves it for the new-todo composer', () => {
    stubRpc({ 'todo.get': () => ({ id: T, projectId: 'p1', content: 'x', status: 'RUNNING', createdAt: 0, lastActivityAt: 0, messages: [] }) });
    prefillNewTodo('Draft the launch post');
    renderWithProviders(<Composer variant="chat" todoId={T} projectId="p1" />);
    expect(field().value).toBe('');
    expect(usePrefillStore.getState().prefill?.text).toBe('Draft the launch post');
  });

  it('an animated prefill is typed in, the field read-only and Send held until it is whole', async () => {
    const text = 'Draft this week’s LinkedIn post from the changelog, in the brand voice.';
    renderWithProviders(<Composer variant="cta" projectId="p1" />);
    act(() => prefillNewTodo(text, { animate: true }));
    expect(field().value.length).toBeLessThan(text.length);
    expect(field().readOnly).toBe(true);
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Send' }).disabled).toBe(true);
    await waitFor(() => expect(field().value).toBe(text), { timeout: 5_000 });
    expect(field().readOnly).toBe(false);
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Send' }).disabled).toBe(false);
  });
});
