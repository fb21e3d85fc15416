// The backend refusing the session ("401"): the sign-in layer registers what to do about it, and
// the transports only report, since they know nothing of sign-in.
let handler: (definite: boolean) => void = () => {};

export function setUnauthorizedHandler(fn: (definite: boolean) => void): void {
  handler = fn;
}

// `definite`: the backend answered 401. Otherwise only a sign that the session may be gone (the
// realtime socket was refused before it was confirmed, which a page cannot tell from a drop).
export function reportUnauthorized(definite = true): void {
  handler(definite);
}

export function isUnauthorizedError(e: unknown): boolean {
  return (e as { data?: { httpStatus?: unknown } | null } | null)?.data?.httpStatus === 401;
}
