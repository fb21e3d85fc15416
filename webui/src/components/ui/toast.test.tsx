import { afterEach, expect, it } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { dismissNotice, showNotice, Toaster, useToastStore } from './toast';

afterEach(() => useToastStore.setState({ notices: [] }));

it('a keyed notice replaces its earlier text, a persistent one has no close and survives Escape, and its key dismisses it', async () => {
  render(<Toaster />);
  act(() => {
    showNotice({ kind: 'info', title: 'You’re offline', text: 'Waiting for your internet connection to return.', key: 'conn', persistent: true });
    showNotice({ kind: 'info', title: 'Reconnecting…', text: 'Restoring your connection.', key: 'conn', persistent: true });
  });
  expect(screen.queryByText('You’re offline')).toBeNull();
  expect(screen.getByText('Reconnecting…')).toBeTruthy();
  expect(screen.queryByRole('button', { name: 'Dismiss' })).toBeNull();
  await userEvent.keyboard('{F8}');
  await userEvent.keyboard('{Escape}');
  expect(screen.getByText('Reconnecting…')).toBeTruthy();
  act(() => dismissNotice('conn'));
  expect(screen.queryByText('Reconnecting…')).toBeNull();
});
