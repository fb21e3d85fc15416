// The native side rejects with a plain text; callers get an Error carrying it.
export function asError(e: unknown): Error {
  if (e instanceof Error) return e;
  return new Error(typeof e === 'string' ? e : String(e));
}
