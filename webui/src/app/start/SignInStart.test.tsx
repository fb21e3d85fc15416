// A newcomer's desktop window draws the live sign-in dialog over the start document's screen
// without the application, and brings the application into the same root whenever the window
// is to show anything else.
import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fake, settle } from '../../testing/fakeAuthClient';
import { installFakeNative, type FakeNative } from '../../testing/fakeNative';
import { closeSignInDialog, useAccountSwitch } from '../../entities/auth';
import { typeInto } from '../../lib/presign';
import { renderPresignMarkup } from './presignMarkup';
import { mountSignInStart } from './SignInStart';

vi.mock('../../entities/auth/authClient', () => import('../../testing/fakeAuthClient'));
const application = vi.hoisted(() => ({ loads: 0 }));
vi.mock('../App', async () => {
  const { createElement } = await import('react');
  application.loads++;
  return { renderApp: (root: Root) => root.render(createElement('p', null, 'the application')) };
});

let native: FakeNative;
let root: Root | null = null;
const presign = () => document.getElementById('presign');
const liveDialog = () => [...document.querySelectorAll('.sign-in-dialog')].find((d) => !presign()?.contains(d)) ?? null;
const user = { id: 'u1', email: 'u@example.com', isAnonymous: false };

beforeEach(async () => {
  fake.reset();
  localStorage.clear();
  closeSignInDialog();
  useAccountSwitch.setState({ asking: null });
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  document.elementFromPoint ??= () => null;
  native = installFakeNative({ 'plugin:window|is_maximized': () => false });
  document.body.innerHTML = '<div id="root"></div>';
  const markup = await renderPresignMarkup();
  // The start document as the boot script leaves it once it placed its screen.
  document.body.innerHTML = `${markup}<div id="root"></div>`;
  document.documentElement.setAttribute('data-presign', '');
  fake.session = { data: null, isPending: true };
  await act(async () => {
    root = mountSignInStart(document.getElementById('root')!);
  });
  await settle();
});

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  native.uninstall();
  vi.restoreAllMocks();
});

describe("a newcomer's sign-in screen", () => {
  it('leaves the start document its screen until the session answers, then takes it over with the live dialog alone', async () => {
    expect(presign()).not.toBeNull();
    expect(liveDialog()).toBeNull();
    typeInto(presign()!.querySelector<HTMLInputElement>('input[name="email"]')!, 'me@example.com');
    await act(async () => fake.answer({ data: null, isPending: false, error: { status: 401 } }));
    expect(presign()).toBeNull();
    expect(liveDialog()?.querySelector<HTMLInputElement>('input[name="email"]')?.value).toBe('me@example.com');
    expect(document.querySelector('button[aria-label="Close"]')).not.toBeNull();
    expect(application.loads).toBe(0);
  });

  const elsewhere: [string, () => void][] = [
    ['the session answers with a user', () => fake.setSession(user)],
    ['the session read was never answered', () => fake.answer({ data: null, isPending: false, error: { status: 0 } })],
    ['the backend answered the read with an error of its own', () => fake.answer({ data: null, isPending: false, error: { status: 503 } })],
    ['a link asks about another account', () => useAccountSwitch.setState({ asking: { current: 'a', next: 'b', answer: () => undefined } })],
  ];
  it.each(elsewhere)('brings the application into the same root when %s', async (_name, happen) => {
    await act(async () => happen());
    await settle();
    await vi.waitFor(() => expect(document.getElementById('root')!.textContent).toBe('the application'));
    expect(liveDialog()).toBeNull();
  });

  it('brings the application once the user signs in on the live dialog', async () => {
    await act(async () => fake.setSession(null));
    expect(liveDialog()).not.toBeNull();
    await act(async () => fake.setSession(user));
    await vi.waitFor(() => expect(document.getElementById('root')!.textContent).toBe('the application'));
  });
});
