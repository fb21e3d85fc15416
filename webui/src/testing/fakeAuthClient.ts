// A scripted auth client for the sign-in screens: the session atom and the endpoints they reach,
// set per test. Mock the real module with it:
//   vi.mock('<path to>/entities/auth/authClient', () => import('<path to>/testing/fakeAuthClient'));
import { act, useSyncExternalStore } from 'react';
import { vi } from 'vitest';

export type FakeUser = { id: string; email: string; isAnonymous: boolean };

const listeners = new Set<() => void>();

export const fake = {
  session: { data: null as { user: FakeUser } | null, isPending: false } as { data: { user: FakeUser } | null; isPending: boolean; error?: unknown },
  // What the backend shows when the session is read back.
  backendUser: null as FakeUser | null,
  anonymous: vi.fn<() => Promise<unknown>>(),
  sendOtp: vi.fn<(args?: unknown) => Promise<unknown>>(),
  signInOtp: vi.fn<() => Promise<unknown>>(),
  setSession(user: FakeUser | null) {
    fake.answer({ data: user ? { user } : null, isPending: false });
  },
  // The session store's whole state, a failed read's error included.
  answer(session: { data: { user: FakeUser } | null; isPending: boolean; error?: unknown }) {
    fake.session = session;
    for (const l of listeners) l();
  },
  reset() {
    fake.session = { data: null, isPending: false };
    fake.backendUser = null;
    fake.anonymous.mockReset();
    fake.sendOtp.mockReset();
    fake.signInOtp.mockReset();
  },
};

const client = {
  useSession: () =>
    useSyncExternalStore(
      (l) => {
        listeners.add(l);
        return () => listeners.delete(l);
      },
      () => fake.session,
    ),
  getSession: async () => ({ data: fake.backendUser ? { user: fake.backendUser } : null }),
  signIn: { anonymous: () => fake.anonymous(), emailOtp: () => fake.signInOtp(), social: vi.fn() },
  emailOtp: { sendVerificationOtp: (args?: unknown) => fake.sendOtp(args) },
  oneTimeToken: { generate: async () => ({ data: null }) },
  $store: { notify: () => fake.setSession(fake.backendUser) },
};

export const authClient = () => client;
export const readSession = async () => (fake.backendUser ? { user: fake.backendUser } : null);

// Lets the scripted replies' promises, and what the screens do with them, run.
export async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
}
