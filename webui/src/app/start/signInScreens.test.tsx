// The sign-in screens of a plain browser against a scripted auth client: the failed guest start
// and its retry, and what a guest is shown as.
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { fake, settle, type FakeUser } from '../../testing/fakeAuthClient';
import { closeSignInDialog } from '../../entities/auth';
import { ANON_RETRY_MS, SignInGate } from './SignInGate';
import { SignedInAs } from '../SignedInAs';

vi.mock('../../entities/auth/authClient', () => import('../../testing/fakeAuthClient'));

let host: HTMLElement;
const text = () => host.textContent ?? '';
const button = (name: string) => screen.queryByRole('button', { name });

beforeEach(() => {
  fake.reset();
  sessionStorage.clear();
  closeSignInDialog();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const guest: FakeUser = { id: 'g1', email: 'temp@x1y2z3.com', isAnonymous: true };

function renderGate() {
  host = render(
    <SignInGate loading={<p>loading</p>}>
      <p>app</p>
    </SignInGate>,
  ).container;
}

describe('a plain browser without a session', () => {
  it('shows why the guest start failed, retries it after 8 s by itself, and at once on "Try again"', async () => {
    vi.useFakeTimers();
    fake.anonymous.mockRejectedValue(new TypeError('Failed to fetch'));
    renderGate();
    await settle();
    expect(fake.anonymous).toHaveBeenCalledTimes(1);
    expect(text()).toContain('Quellmoth could not start a session');
    expect(text()).toMatch(/The service at https?:\/\/\S+ could not be reached\. Check your connection and try again\./);
    expect(text()).not.toContain('Failed to fetch');

    // Nothing about the session changes, yet the attempt is repeated once 8 s have passed.
    await act(async () => vi.advanceTimersByTime(ANON_RETRY_MS - 1));
    expect(fake.anonymous).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(1));
    await settle();
    expect(fake.anonymous).toHaveBeenCalledTimes(2);

    // A backend that answers but whose session never shows (no cookie kept) says so.
    fake.anonymous.mockResolvedValue({ data: { token: 't' }, error: null });
    await act(async () => button('Try again')!.click());
    await settle();
    expect(fake.anonymous).toHaveBeenCalledTimes(3);
    expect(text()).toContain('Allow cookies for this site');

    fake.backendUser = guest;
    await act(async () => button('Try again')!.click());
    await settle();
    expect(text()).toBe('app');
    await act(async () => vi.advanceTimersByTime(10 * ANON_RETRY_MS));
    expect(fake.anonymous).toHaveBeenCalledTimes(4);
  });

  it("shows the backend's refusal as it stands", async () => {
    fake.anonymous.mockResolvedValue({ data: null, error: { status: 400, message: 'Anonymous sign-in is disabled' } });
    renderGate();
    await settle();
    expect(text()).toContain('Anonymous sign-in is disabled');
  });
});

describe('what the application shows the signed-in user as', () => {
  it.each([
    ['a guest, never its made-up address', guest, 'Signed in as a guest', true],
    ['a registered user, by address', { id: 'u1', email: 'me@example.com', isAnonymous: false }, 'Signed in as me@example.com', false],
  ])('%s', async (_name, user, label, offersSignIn) => {
    fake.setSession(user);
    host = render(<SignedInAs />).container;
    expect(text()).toContain(label);
    if (user.isAnonymous) expect(text()).not.toContain('@');
    expect(!!button('Sign in')).toBe(offersSignIn);
  });
});
