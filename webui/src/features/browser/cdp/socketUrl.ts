// The resource socket's address. In a native shell it carries the bearer token, as the frontend
// socket does, so it goes straight to the WebSocket and is never logged.
import { getBearerToken } from '../../../lib/api/bearer';
import { settings } from '../../../lib/api/settings';

function socketBase(): string {
  return settings().BASE_URL_HTTP.replace(/^http/, 'ws');
}

export function resourceSocketUrl(todoId: string, cdpToken: string): string {
  const e = encodeURIComponent;
  let url = `${socketBase()}/ws/v2/resource?fingerprint=${e(`scramjet-${todoId}`)}&browser=scramjet&todoId=${e(todoId)}&cdpToken=${e(cdpToken)}`;
  const bearer = getBearerToken();
  if (bearer) url += `&token=${e(bearer)}`;
  return url;
}

// The address an agent connects its CDP client to, shown as the todo browser's CDP address.
export function cdpAddress(cdpToken: string): string {
  return `${socketBase()}/ws/v2/cdp?token=${encodeURIComponent(cdpToken)}`;
}
