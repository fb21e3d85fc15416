// The sign-in screens of a plain browser against a scripted auth client: the failed guest start
// and its retry, what a guest is shown as, the e-mail form's error texts, and the dialog's focus
// and Esc.
import { act, useSyncExternalStore } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type User = { id: string; email: string; isAnonymous: boolean };

// The session atom and the endpoints the screens reach, scripted per test.
const fake = vi.hoisted(() => {
  const listeners = new Set<() => void>();
  const state = {
    session: { data: null as { user: User } | null, isPending: false },
    backendUser: null as User | null,
    anonymous: vi.fn<() => Promise<unknown>>(),
    sendOtp: vi.fn<() => Promise<unknown>>(),
    signInOtp: vi.fn<() => Promise<unknown>>(),
  };
  return {
    state,
    listeners,
    setSession(user: User | null) {
      state.session = { data: user ? { user } : null, isPending: false };
      for (const l of listeners) l();
    },
  };
});

vi.mock('../src/auth/authClient', () => {
  const client = {
    useSession: () =>
      useSyncExternalStore(
        (l) => {
          fake.listeners.add(l);
          return () => fake.listeners.delete(l);
        },
        () => fake.state.session,
      ),
    getSession: async () => ({ data: fake.state.backendUser ? { user: fake.state.backendUser } : null }),
    signIn: { anonymous: () => fake.state.anonymous(), emailOtp: () => fake.state.signInOtp(), social: vi.fn() },
    emailOtp: { sendVerificationOtp: () => fake.state.sendOtp() },
    oneTimeToken: { generate: async () => ({ data: null }) },
    $store: { notify: () => fake.setSession(fake.state.backendUser) },
  };
  return {
    authClient: () => client,
    readSession: async () => (fake.state.backendUser ? { user: fake.state.backendUser } : null),
  };
});

const { SignInGate, ANON_RETRY_MS } = await import('../src/start/SignInGate');
const { AppShell } = await import('../src/ui/AppShell');
const { EmailCodeForm } = await import('../src/auth/EmailCodeForm');
const { Dialog } = await import('../src/ui/Dialog');
const { closeSignInDialog } = await import('../src/start/signInDialog');

let root: Root | null = null;
let host: HTMLElement;

async function render(node: React.ReactNode) {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  await act(async () => root!.render(node));
}

const text = () => host.textContent ?? '';
const button = (name: string) =>
  [...document.querySelectorAll('button')].find((b) => b.textContent === name || b.getAttribute('aria-label') === name);
async function settle() {
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
}

beforeEach(() => {
  fake.state.session = { data: null, isPending: false };
  fake.state.backendUser = null;
  fake.state.anonymous.mockReset();
  fake.state.sendOtp.mockReset();
  fake.state.signInOtp.mockReset();
  sessionStorage.clear();
  closeSignInDialog();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  // jsdom lays nothing out; the code field asks what sits under its slots.
  document.elementFromPoint ??= () => null;
});

afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  document.body.innerHTML = '';
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const guest: User = { id: 'g1', email: 'temp@x1y2z3.com', isAnonymous: true };

describe('a plain browser without a session', () => {
  it('shows why the guest start failed, retries it after 8 s by itself, and at once on "Try again"', async () => {
    vi.useFakeTimers();
    fake.state.anonymous.mockRejectedValue(new TypeError('Failed to fetch'));
    await render(
      <SignInGate loading={<p>loading</p>}>
        <p>app</p>
      </SignInGate>,
    );
    await settle();
    expect(fake.state.anonymous).toHaveBeenCalledTimes(1);
    expect(text()).toContain('Quellmoth could not start a session');
    expect(text()).toContain('The service could not be reached. Check your connection and try again.');
    expect(text()).not.toContain('Failed to fetch');

    // Nothing about the session changes, yet the attempt is repeated once 8 s have passed.
    await act(async () => vi.advanceTimersByTime(ANON_RETRY_MS - 1));
    expect(fake.state.anonymous).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(1));
    await settle();
    expect(fake.state.anonymous).toHaveBeenCalledTimes(2);

    // A backend that answers but whose session never shows (no cookie kept) says so.
    fake.state.anonymous.mockResolvedValue({ data: { token: 't' }, error: null });
    await act(async () => button('Try again')!.click());
    await settle();
    expect(fake.state.anonymous).toHaveBeenCalledTimes(3);
    expect(text()).toContain('Allow cookies for this site');

    fake.state.backendUser = guest;
    await act(async () => button('Try again')!.click());
    await settle();
    expect(text()).toBe('app');
    await act(async () => vi.advanceTimersByTime(10 * ANON_RETRY_MS));
    expect(fake.state.anonymous).toHaveBeenCalledTimes(4);
  });

  it("shows the backend's refusal as it stands", async () => {
    fake.state.anonymous.mockResolvedValue({ data: null, error: { status: 400, message: 'Anonymous sign-in is disabled' } });
    await render(
      <SignInGate loading={<p>loading</p>}>
        <p>app</p>
      </SignInGate>,
    );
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
    await render(<AppShell />);
    expect(text()).toContain(label);
    if (user.isAnonymous) expect(text()).not.toContain('@');
    expect(!!button('Sign in')).toBe(offersSignIn);
  });
});

describe('the e-mail code form', () => {
  async function sendWith(reply: () => Promise<unknown>) {
    fake.state.sendOtp.mockImplementation(reply);
    await render(<EmailCodeForm />);
    const input = host.querySelector('input[name="email"]') as HTMLInputElement;
    await act(async () => {
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      set.call(input, 'me@example.com');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => button('Continue with Email')!.click());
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
    fake.state.signInOtp.mockResolvedValue({ data: { token: 't' }, error: null });
    const otp = host.querySelector('input[autocomplete="one-time-code"]') as HTMLInputElement;
    expect(document.activeElement).toBe(otp);
    await act(async () => {
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      set.call(otp, '123456');
      otp.dispatchEvent(new Event('input', { bubbles: true }));
    });
    // The code goes out 100 ms after the sixth digit; the session is then read 20 times.
    await act(async () => vi.advanceTimersByTime(100));
    for (let i = 0; i < 25; i++) await act(async () => vi.advanceTimersByTime(100));
    await settle();
    expect(fake.state.signInOtp).toHaveBeenCalledTimes(1);
    expect(host.querySelector('[role="alert"]')?.textContent).toContain('Allow cookies for this site');
  });
});

describe('Dialog', () => {
  it('takes the focus when it opens, and gives it back when it closes', async () => {
    const opener = document.createElement('button');
    document.body.appendChild(opener);
    opener.focus();
    const close = vi.fn();
    await render(
      <Dialog titleId="t" onClose={close}>
        <h2 id="t">Title</h2>
        <button type="button">First</button>
        <input name="field" data-autofocus="" />
      </Dialog>,
    );
    expect(document.activeElement?.getAttribute('name')).toBe('field');
    await act(async () => root!.render(null));
    expect(document.activeElement).toBe(opener);
  });

  it('without a marked field focuses the first control, never the close button', async () => {
    await render(
      <Dialog titleId="t" role="alertdialog" onClose={() => undefined}>
        <h2 id="t">Title</h2>
        <button type="button">Cancel</button>
      </Dialog>,
    );
    expect(document.activeElement?.textContent).toBe('Cancel');
  });

  it.each([
    ['closes on Esc while the focus is on the page behind', true, 1],
    ['cannot be closed without onClose', false, 0],
  ])('%s', async (_name, closeable, calls) => {
    const close = vi.fn();
    await render(
      <Dialog titleId="t" onClose={closeable ? close : undefined}>
        <h2 id="t">Title</h2>
      </Dialog>,
    );
    (document.activeElement as HTMLElement | null)?.blur();
    expect(document.activeElement).toBe(document.body);
    await act(async () => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(close).toHaveBeenCalledTimes(calls);
  });
});
