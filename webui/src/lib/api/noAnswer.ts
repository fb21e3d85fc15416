// A call that never reached the backend (nothing answered: the service stopped, the network
// dropped), as opposed to one the backend refused. The browser's own text for it ("Failed to
// fetch") tells a user nothing, so screens say what happened instead.
export const unanswered = (e: unknown): boolean =>
  e instanceof Error && !(e as { data?: unknown }).data && (e.cause instanceof TypeError || e instanceof TypeError || /failed to fetch|network/i.test(e.message));
