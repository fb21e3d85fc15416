// Warm-ups: the paid recognition's token fetched ahead of a start, and HEAD pings of the voice
// and model endpoints (3 s each) at most once a minute, so the first turn finds them awake.
import { createLogger } from '../../lib/logger';
import type { SttProvider } from './stores/settings';

const log = createLogger('corvane');
export const PING_INTERVAL_MS = 60_000;
export const PING_TIMEOUT_MS = 3000;

let lastPing = -Infinity;

export function pingEndpoints(urls: string[], now = Date.now()): boolean {
  if (now - lastPing < PING_INTERVAL_MS) return false;
  lastPing = now;
  for (const url of urls) {
    const ctl = new AbortController();
    const timer = setTimeout(() => ctl.abort(), PING_TIMEOUT_MS);
    fetch(url, { method: 'HEAD', signal: ctl.signal })
      .catch(() => undefined)
      .finally(() => clearTimeout(timer));
  }
  return true;
}

export function resetPingsForTest(): void {
  lastPing = -Infinity;
}

// The token of one provider, kept until shortly before it expires.
const tokens = new Map<SttProvider, { token: string; until: number }>();
const TOKEN_MS = 5 * 60_000;

export async function sttToken(provider: SttProvider, fetchToken: () => Promise<string>): Promise<string> {
  const kept = tokens.get(provider);
  if (kept && kept.until > Date.now()) {
    tokens.delete(provider);
    return kept.token;
  }
  return fetchToken();
}

export function warmSttToken(provider: SttProvider, fetchToken: () => Promise<string>): void {
  if (provider === 'webspeech') return;
  fetchToken().then(
    (token) => tokens.set(provider, { token, until: Date.now() + TOKEN_MS }),
    (e) => log.warn('Could not warm the speech token', e),
  );
}
