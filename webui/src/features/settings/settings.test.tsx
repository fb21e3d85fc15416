// The settings dialog as a user meets it, against scripted RPC answers.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fake, type FakeUser } from '../../testing/fakeAuthClient';
import { renderWithProviders } from '../../testing/render';
import { rpcError, stubRpc } from '../../testing/fakeRpc';
import { useToastStore } from '../../components/ui/toast';
import { currentSettings, setUserRecord, useAuthStore } from '../../entities/auth';
import { SettingsDialog } from './components/SettingsDialog';
import { DeleteAccountDialog } from './components/DataTab';
import {
  ALTGRAPH_REFUSAL,
  BARE_KEY_REFUSAL,
  DEFAULT_BINDINGS,
  hotkeyConflict,
  hotkeyError,
  openSettings,
  recordCombo,
  useKeyboardStore,
} from '../../entities/settings';
import { pictureRefusal, PICTURE_MAX_BYTES } from './utils/profilePicture';

vi.mock('../../entities/auth/authClient', () => import('../../testing/fakeAuthClient'));

const me = { id: 'u1', email: 'ada@example.com', isAnonymous: false } as FakeUser;
const toasts = () => useToastStore.getState().notices.map((n) => [n.title, n.text ?? null]);
const deferred = () => {
  let fail!: (e: unknown) => void;
  const promise = new Promise((_ok, no) => (fail = no));
  return { promise, fail };
};

function openOn(tab: Parameters<typeof openSettings>[0]) {
  renderWithProviders(<SettingsDialog />);
  act(() => openSettings(tab));
  return screen.getByRole('dialog', { name: 'Settings' });
}

// A loaded machine answers slowly; waits stay bounded but generous.
configure({ asyncUtilTimeout: 5000 });

beforeEach(() => {
  fake.reset();
  fake.setSession(me);
  localStorage.clear();
  useToastStore.setState({ notices: [] });
  setUserRecord({ user: { id: me.id, email: me.email, name: 'Ada' }, settings: { playSoundOnTaskComplete: false } });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('rows of the settings record', () => {
  it('a change shows at once and is put back, with an Error toast, when the save is refused', async () => {
    const save = deferred();
    const rpc = stubRpc({ 'settings.updateUserSettings': () => save.promise });
    const dialog = openOn('behavior');
    const sound = within(dialog).getByRole('switch', { name: 'Play Sound When TODO Is Done' });
    await userEvent.click(sound);
    expect(sound.getAttribute('aria-checked')).toBe('true');
    await waitFor(() => expect(rpc.calls.map((c) => c.input)).toEqual([{ settings: { playSoundOnTaskComplete: true } }]));
    save.fail(rpcError('INTERNAL_SERVER_ERROR', 500, 'boom'));
    await waitFor(() => expect(sound.getAttribute('aria-checked')).toBe('false'));
    expect(currentSettings()).toEqual({ playSoundOnTaskComplete: false });
    expect(toasts()[0]?.[0]).toBe('Error');
  });

  it('switches store the values their fields take', async () => {
    const rpc = stubRpc({ 'settings.updateUserSettings': () => ({}) });
    const dialog = openOn('behavior');
    await userEvent.click(within(dialog).getByRole('switch', { name: 'Auto-run shell commands' }));
    await userEvent.click(within(dialog).getByRole('switch', { name: 'Auto diff calculation by AI (Instant Apply)' }));
    await userEvent.click(within(dialog).getByRole('switch', { name: 'Auto-run shell commands' }));
    await waitFor(() => expect(rpc.calls).toHaveLength(3));
    expect(rpc.calls.map((c) => c.input)).toEqual([
      { settings: { shellExecution: 'always' } },
      { settings: { diffControl: 'AutoDiff' } },
      { settings: { shellExecution: 'wait_for_confirmation' } },
    ]);
  });
});

describe('the narrow dialog', () => {
  it('lists the tabs first and shows one at a time', async () => {
    vi.stubGlobal('matchMedia', (q: string) => ({ matches: q === '(max-width: 680px)', addEventListener() {}, removeEventListener() {} }));
    const dialog = openOn('profile');
    await userEvent.click(within(dialog).getByRole('button', { name: /^Data Control/ }));
    expect(within(dialog).getByRole('region', { name: 'Data Control' })).toBeTruthy();
    await userEvent.click(within(dialog).getByRole('button', { name: '← Back to settings list' }));
    expect(within(dialog).getAllByRole('listitem')).toHaveLength(7);
  });
});

describe('the profile picture', () => {
  it.each([
    ['image/png', 1024, null],
    ['image/webp', PICTURE_MAX_BYTES, null],
    ['image/svg+xml', 10, 'Invalid file type'],
    ['image/heic', 10, 'Invalid file type'],
    ['image/jpeg', PICTURE_MAX_BYTES + 1, 'File too large'],
  ])('%s of %d bytes: %s', (type, size, refusal) => {
    expect(pictureRefusal({ type, size })?.title ?? null).toBe(refusal);
  });

  it('a picture over 2 MB is refused before anything is uploaded', async () => {
    const fetchSpy = vi.fn(async () => new Response('{}'));
    vi.stubGlobal('fetch', fetchSpy);
    const dialog = openOn('profile');
    const big = new File([new Uint8Array(PICTURE_MAX_BYTES + 1)], 'me.png', { type: 'image/png' });
    await userEvent.upload(within(dialog).getByLabelText('Profile picture'), big);
    expect(toasts()).toEqual([['File too large', 'Maximum size is 2MB']]);
    expect(fetchSpy).not.toHaveBeenCalled();
  });
});

describe('keyboard shortcuts', () => {
  it.each([
    ['', 'Hotkey cannot be empty'],
    ['   ', 'Hotkey cannot be empty'],
    ['Ctrl+', 'Invalid hotkey format: empty parts detected'],
    ['Alt+Q,', 'Invalid hotkey format: empty parts detected'],
    ['Ctrl+[keys]', 'Invalid physical key: use a bracketed KeyboardEvent.code, such as [KeyS]'],
    ['Ctrl+[KeyS', 'Invalid physical key: use a bracketed KeyboardEvent.code, such as [KeyS]'],
    ['Ctrl+[KeyS]', null],
    ['Ctrl+Shift+P,F6', null],
    ['[F12]', null],
    ['Q', BARE_KEY_REFUSAL],
    ['Shift+Q', BARE_KEY_REFUSAL],
    ['Ctrl+S,Backspace', BARE_KEY_REFUSAL],
  ])('"%s" -> %s', (text, message) => {
    expect(hotkeyError(text)).toBe(message);
  });

  it('finds a conflict in any alternative, whatever the order and case of the modifiers', () => {
    expect(hotkeyConflict('goUp', 'alt+s', DEFAULT_BINDINGS)).toBe('Conflict: This shortcut is already used for "Go down"');
    expect(hotkeyConflict('execute', 'Shift+X,F5', DEFAULT_BINDINGS)).toBe('Conflict: This shortcut is already used for "Refresh"');
    expect(hotkeyConflict('goUp', 'Alt+W', DEFAULT_BINDINGS)).toBeNull();
    expect(hotkeyConflict('goUp', 'Shift+Alt+S', DEFAULT_BINDINGS)).toBeNull();
  });

  it('records AltGraph only in key mode', () => {
    const altGr = { key: '@', code: 'KeyQ', ctrlKey: true, altKey: true, shiftKey: false, metaKey: false, getModifierState: (k: string) => k === 'AltGraph' };
    expect(recordCombo(altGr, true)).toEqual({ error: ALTGRAPH_REFUSAL });
    expect(recordCombo(altGr, false)).toEqual({ combo: 'Ctrl+Alt+@' });
    expect(recordCombo({ ...altGr, key: 's', code: 'KeyS', getModifierState: () => false }, true)).toEqual({ combo: 'Ctrl+Alt+[KeyS]' });
  });

  it('in the editor Backspace clears what was recorded and a bare key is refused, never recorded', async () => {
    const dialog = openOn('keyboard');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Go up: Alt+W. Change' }));
    const input = within(dialog).getByRole('textbox', { name: 'Shortcut for Go up' }) as HTMLInputElement;
    const save = within(dialog).getByRole('button', { name: 'Save' }) as HTMLButtonElement;
    await userEvent.click(input);
    await userEvent.keyboard('{Backspace}');
    expect(input.value).toBe('');
    expect(within(dialog).getByRole('alert').textContent).toBe('Hotkey cannot be empty');
    await userEvent.keyboard('{Alt>}q{/Alt}');
    expect(input.value).toBe('Alt+Q');
    for (const key of ['q', '{Shift>}q{/Shift}', '{ArrowDown}', '{Backspace}']) {
      await userEvent.keyboard('{Alt>}q{/Alt}');
      await userEvent.keyboard(key);
      if (key === '{Backspace}') expect(input.value, key).toBe('');
      else {
        expect(input.value, key).toBe('Alt+Q');
        expect(within(dialog).getByRole('alert').textContent, key).toBe(BARE_KEY_REFUSAL);
        expect(save.disabled, key).toBe(true);
      }
    }
    await userEvent.keyboard('{F6}');
    expect(input.value).toBe('F6');
    expect(save.disabled).toBe(false);
    expect(useKeyboardStore.getState().bindings['goUp'] ?? 'Alt+W').toBe('Alt+W');
  });

  it('the editor refuses a conflict; a binding the service did not take stays in this tab', async () => {
    stubRpc({ 'settings.updateUserSettings': () => Promise.reject(rpcError('INTERNAL_SERVER_ERROR', 500, 'down')) });
    const dialog = openOn('keyboard');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Go up: Alt+W. Change' }));
    const input = within(dialog).getByRole('textbox', { name: 'Shortcut for Go up' });
    await userEvent.click(input);
    await userEvent.keyboard('{Control>}s{/Control}');
    expect((input as HTMLInputElement).value).toBe('Ctrl+S');
    expect(within(dialog).getByRole('alert').textContent).toBe('Conflict: This shortcut is already used for "Execute"');
    expect((within(dialog).getByRole('button', { name: 'Save' }) as HTMLButtonElement).disabled).toBe(true);
    await userEvent.keyboard('{Alt>}q{/Alt}{Enter}');
    await waitFor(() => expect(toasts()).toEqual([['Shortcut not saved', 'Could not reach the server — it applies to this tab only.']]));
    expect(useKeyboardStore.getState().bindings['goUp']).toBe('Alt+Q');
    expect(within(dialog).getByRole('button', { name: 'Go up: Alt+Q. Change' })).toBeTruthy();
  });
});

describe('API keys', () => {
  it('a name must be given and at most 32 characters long', async () => {
    const rpc = stubRpc({ 'apiKey.list': () => [], 'apiKey.create': (input) => ({ name: (input as { name: string }).name, apiKey: 'qm_0123456789abcdef0123', isDefault: true }) });
    const dialog = openOn('apikeys');
    await within(dialog).findByText('No API keys yet.');
    const name = within(dialog).getByRole('textbox', { name: 'New key name' });
    const create = within(dialog).getByRole('button', { name: 'Create key' });
    await userEvent.click(create);
    expect(within(dialog).getByRole('alert').textContent).toBe('Please enter a name for your API key');
    await userEvent.type(name, 'x'.repeat(33));
    await userEvent.click(create);
    expect(within(dialog).getByRole('alert').textContent).toBe('API key must be 32 characters or less');
    expect(rpc.calls.filter((c) => c.path === 'apiKey.create')).toEqual([]);
    await userEvent.type(name, '{Backspace}');
    await userEvent.click(create);
    await within(dialog).findByText('qm_0123456789abcdef0123');
    expect(rpc.calls.filter((c) => c.path === 'apiKey.create').map((c) => c.input)).toEqual([{ name: 'x'.repeat(32) }]);
    expect(toasts()).toContainEqual(['API key created successfully', null]);
  });
});

describe('deleting the account', () => {
  it('goes ahead only once "DELETE" is typed exactly; a failure keeps the user signed in', async () => {
    let fail = true;
    const rpc = stubRpc({ 'user.deleteAccount': () => (fail ? Promise.reject(rpcError('INTERNAL_SERVER_ERROR', 500, 'x')) : { ok: true }) });
    const logout = vi.fn(async () => undefined);
    useAuthStore.setState({ logout });
    renderWithProviders(<DeleteAccountDialog onClose={() => undefined} />);
    const dialog = screen.getByRole('alertdialog', { name: 'Permanently delete your account?' });
    const confirm = within(dialog).getByRole('button', { name: 'Delete my account' }) as HTMLButtonElement;
    const field = within(dialog).getByRole('textbox');
    for (const text of ['', 'delete', 'DELETE ', ' DELETE', 'DELET']) {
      await userEvent.clear(field);
      if (text) await userEvent.type(field, text);
      expect(confirm.disabled, JSON.stringify(text)).toBe(true);
    }
    await userEvent.clear(field);
    await userEvent.type(field, 'DELETE');
    expect(confirm.disabled).toBe(false);
    await userEvent.click(confirm);
    await waitFor(() => expect(toasts()).toEqual([['Error', 'Account deletion did not complete. Please retry or contact support.']]));
    expect(logout).not.toHaveBeenCalled();
    fail = false;
    await userEvent.click(confirm);
    await waitFor(() => expect(logout).toHaveBeenCalledTimes(1));
    expect(rpc.calls.map((c) => c.path)).toEqual(['user.deleteAccount', 'user.deleteAccount']);
  });
});

// --- The composer's mention sources.
describe('the mention sources row', () => {
  it('turns a source off and on, keeping sources this version does not know', async () => {
    setUserRecord({ settings: { disabledMentionSources: ['files'] } });
    const rpc = stubRpc({ 'settings.updateUserSettings': () => ({}) });
    const dialog = openOn('behavior');
    const row = within(dialog).getByRole('switch', { name: 'Mentions: Workspace commands' });
    expect(row.getAttribute('aria-checked')).toBe('true');
    await userEvent.click(row);
    expect(row.getAttribute('aria-checked')).toBe('false');
    await userEvent.click(row);
    const saved = () => rpc.calls.filter((c) => JSON.stringify(c.input).includes('disabledMentionSources')).map((c) => c.input);
    await waitFor(() => expect(saved()).toHaveLength(2));
    expect(saved()).toEqual([
      { settings: { disabledMentionSources: ['files', 'commands'] } },
      { settings: { disabledMentionSources: ['files'] } },
    ]);
  });
});
