// The e-mail code form against a scripted auth client: only the server's own words or the form's
// own texts, never the browser's ("Failed to fetch"), and a code accepted without a session.
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { fake, settle } from '../../testing/fakeAuthClient';
import { EmailCodeForm } from './EmailCodeForm';

vi.mock('../../entities/auth/authClient', () => import('../../testing/fakeAuthClient'));

let host: HTMLElement;

beforeEach(() => {
  fake.reset();
  sessionStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  // jsdom lays nothing out; the code field asks what sits under its slots.
  document.elementFromPoint ??= () => null;
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function type(input: HTMLInputElement, value: string) {
  const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  set.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

describe('the e-mail code form', () => {
  async function sendWith(reply: () => Promise<unknown>) {
    fake.sendOtp.mockImplementation(reply);
    host = render(<EmailCodeForm />).container;
    const input = host.querySelector('input[name="email"]') as HTMLInputElement;
    await act(async () => type(input, 'me@example.com'));
    await act(async () => screen.getByRole('button', { name: 'Continue with Email' }).click());
    await settle();
    return host.querySelector('[role="alert"]')?.textContent ?? '';
  }

  it.each([
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch')), 'Failed to send the code. Please try again.'],
    ["a reply without the server's words", async () => ({ data: null, error: { status: 502, statusText: 'Bad Gateway' } }), 'Failed to send the code. Please try again.'],
    ["the server's message", async () => ({ data: null, error: { status: 400, message: 'Too many attempts' } }), 'Too many attempts'],
  ])('shows %s as its own text or the server\'s message', async (_name, reply, shown) => {
    expect(await sendWith(reply)).toBe(shown);
  });

  it('a code that is accepted without a session showing says so instead of coming back empty', async () => {
    expect(await sendWith(async () => ({ data: { success: true }, error: null }))).toBe('');
    vi.useFakeTimers();
    fake.signInOtp.mockResolvedValue({ data: { token: 't' }, error: null });
    const otp = host.querySelector('input[autocomplete="one-time-code"]') as HTMLInputElement;
    expect(document.activeElement).toBe(otp);
    await act(async () => type(otp, '123456'));
    // The code goes out 100 ms after the sixth digit; the session is then read 20 times.
    await act(async () => vi.advanceTimersByTime(100));
    for (let i = 0; i < 25; i++) await act(async () => vi.advanceTimersByTime(100));
    await settle();
    expect(fake.signInOtp).toHaveBeenCalledTimes(1);
    expect(host.querySelector('[role="alert"]')?.textContent).toContain('Allow cookies for this site');
  });
});
