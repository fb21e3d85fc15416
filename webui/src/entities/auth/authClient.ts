// The sign-in client: a session cookie in a browser, a bearer token in the native shells (renewed
// from "set-auth-token" on every auth response).
import { createAuthClient } from 'better-auth/react';
import {
  anonymousClient,
  deviceAuthorizationClient,
  emailOTPClient,
  oneTimeTokenClient,
} from 'better-auth/client/plugins';
import { createLogger } from '../../lib/logger';
import { settings } from '../../lib/api/settings';
import { getTabId } from '../../lib/api/tabId';
import { getBearerToken, takeRenewedToken } from '../../lib/api/bearer';

const log = createLogger('auth');

// A backend that takes the connection but never answers must not hold the start screen for ever:
// every auth request gives up after this long, and the page says it could not start a session.
export const AUTH_REQUEST_TIMEOUT_MS = 15_000;

const boundedFetch = (input: RequestInfo | URL, init?: RequestInit) => {
  const limit = AbortSignal.timeout(AUTH_REQUEST_TIMEOUT_MS);
  return globalThis.fetch(input, { ...init, signal: init?.signal ? AbortSignal.any([init.signal, limit]) : limit });
};

function makeAuthClient() {
  const tabId = typeof window === 'undefined' ? undefined : getTabId();
  return createAuthClient({
    baseURL: settings().BASE_URL_HTTP,
    plugins: [emailOTPClient(), anonymousClient(), oneTimeTokenClient(), deviceAuthorizationClient()],
    sessionOptions: { refetchOnWindowFocus: false },
    fetchOptions: {
      credentials: 'include',
      // Not the client's own `timeout`, which gives way to the session store's abort signal.
      customFetchImpl: boundedFetch,
      headers: tabId ? { 'x-tab-id': tabId } : {},
      auth: {
        type: 'Bearer',
        token: () => getBearerToken() ?? undefined,
      },
      onResponse: (ctx) => {
        takeRenewedToken(ctx.response);
      },
      onError: (ctx) => {
        log.error(`Auth client error: ${ctx.error?.message || 'unknown'}`);
      },
    },
  });
}

export type AuthClient = ReturnType<typeof makeAuthClient>;

let client: AuthClient | null = null;
export function authClient(): AuthClient {
  client ??= makeAuthClient();
  return client;
}

// Asks for the session at once, while the screens' code is still loading, rather than when the
// sign-in gate first reads it: the session store stays mounted from here on, so the gate finds
// the answer (or the request under way) in it, and any sign-in step before the gate refreshes it.
// Only once the backend's address is final: the client is created here. Mounting the store
// alone would put the request off to a timer, which runs only after the screens' code has been
// evaluated; the request is made now, and the store's own read on mount joins it.
export function startSessionRead(): void {
  const session = authClient().$store.atoms.session;
  if (!session) return;
  session.listen(() => undefined);
  void session.get().refetch();
}

export interface SessionUser {
  id: string;
  email?: string | null;
  name?: string | null;
  isAnonymous?: boolean | null;
}

// The current session read from the backend; a failed read counts as none.
export async function readSession(): Promise<{ user: SessionUser } | null> {
  try {
    const res = await authClient().getSession();
    const data = res.data as { user?: SessionUser } | null;
    return data?.user ? { user: data.user } : null;
  } catch {
    return null;
  }
}
