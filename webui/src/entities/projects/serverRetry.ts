// A server error (status 500 or more) is tried again up to 3 times, after 1 s, 2 s and 4 s (at
// most 5 s); any other failure ends the attempts at once.
export const SERVER_RETRIES = 3;
export const serverRetryDelay = (attempt: number) => Math.min(1000 * 2 ** attempt, 5000);

export function httpStatusOf(e: unknown): number | undefined {
  const status = (e as { data?: { httpStatus?: unknown } } | null)?.data?.httpStatus;
  return typeof status === 'number' ? status : undefined;
}

export const isServerError = (e: unknown) => (httpStatusOf(e) ?? 0) >= 500;

export async function withServerRetry<T>(
  fn: () => Promise<T>,
  sleep: (ms: number) => Promise<void> = (ms) => new Promise((r) => setTimeout(r, ms)),
): Promise<T> {
  for (let attempt = 0; ; attempt++) {
    try {
      return await fn();
    } catch (e) {
      if (attempt >= SERVER_RETRIES || !isServerError(e)) throw e;
      await sleep(serverRetryDelay(attempt));
    }
  }
}
