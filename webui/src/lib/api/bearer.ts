// The desktop and mobile shells have no usable cookie jar for the backend's origin, so they keep
// the session as a bearer token; a plain browser relies on the session cookie alone.
import { isNativeShell } from '../desktop/setting';
import { readStorage, removeStorage, writeStorage } from '../storage';

export const AUTH_TOKEN_KEY = 'quelmo_auth_token';

export function getBearerToken(): string | null {
  return isNativeShell() ? readStorage('local', AUTH_TOKEN_KEY) : null;
}

export function storeBearerToken(token: string): void {
  if (isNativeShell() && token) writeStorage('local', AUTH_TOKEN_KEY, token);
}

export function clearBearerToken(): void {
  removeStorage('local', AUTH_TOKEN_KEY);
}

export function bearerHeader(): Record<string, string> {
  const token = getBearerToken();
  return token ? { Authorization: `Bearer ${token}` } : {};
}

// A renewed token arrives in "set-auth-token" on any auth response.
export function takeRenewedToken(res: Response): void {
  if (!isNativeShell()) return;
  const renewed = res.headers.get('set-auth-token');
  if (renewed) writeStorage('local', AUTH_TOKEN_KEY, renewed);
}
