// The connection token names a todo's browser at the backend across reloads of the page.
const PREFIX = 'scramjet-cdp:';
const known = new Map<string, string>();

export function connectionToken(todoId: string): string {
  let token = known.get(todoId);
  if (token) return token;
  try {
    token = window.localStorage.getItem(PREFIX + todoId) ?? crypto.randomUUID();
    window.localStorage.setItem(PREFIX + todoId, token);
  } catch {
    token = crypto.randomUUID();
  }
  known.set(todoId, token);
  return token;
}
