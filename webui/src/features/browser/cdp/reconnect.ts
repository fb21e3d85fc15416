// How the resource socket comes back: after 500 ms, doubling up to 10 s, reset once a socket
// opens. The backend ends a browser for good with 4002 (keeping its CDP token) or 4400.
export const CLOSE_KEEP_TOKEN = 4002;
export const CLOSE_REFUSED = 4400;
const FIRST_MS = 500;
const MOST_MS = 10_000;

export type CloseOutcome = { stop: true; forgetToken: boolean } | { stop: false; delayMs: number };

export class Backoff {
  private next = FIRST_MS;

  opened(): void {
    this.next = FIRST_MS;
  }

  // What a close with this code leads to; a reconnection doubles the delay of the next one.
  closed(code: number): CloseOutcome {
    if (code === CLOSE_KEEP_TOKEN) return { stop: true, forgetToken: false };
    if (code === CLOSE_REFUSED) return { stop: true, forgetToken: true };
    const delayMs = Math.min(this.next, MOST_MS);
    this.next = Math.min(this.next * 2, MOST_MS);
    return { stop: false, delayMs };
  }
}
