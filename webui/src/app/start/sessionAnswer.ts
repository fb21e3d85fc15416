// The backend never answered whether there is a session (unreachable, or it timed out): that is
// neither a signed-out user nor a reason to make a guest.
export function sessionUnanswered(session: { data?: { user?: unknown } | null; error?: unknown }): boolean {
  return !session.data?.user && Boolean(session.error) && (session.error as { status?: number } | null)?.status !== 401;
}
