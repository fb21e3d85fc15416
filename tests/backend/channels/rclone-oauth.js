// The cloud provider's consent page for rclone sign-ins (rpc/rcloneOauth.js), and the test's
// hand on the flows.
//
// Controls:
//   rcloneOauth.flows                 -> {flows: [{state, deviceId, provider, status, error, remoteName, code}]}
//   rcloneOauth.calls                 -> {calls: [{kind: "start"|"complete"|"cancel", state, ...}]}
//   rcloneOauth.finish {state, status?, error?, remoteName?}
//                                     -> the flow ends without a paste ("complete" by default),
//                                        as when the provider reaches the service's callback
// GET /oauth/rclone/authorize?state=...  the consent page: "Allow" leads to the loopback redirect
//                                        address with the state and a code, "Deny" with an error.
import { OAUTH_REDIRECT, rcloneOauthState } from '../model/rcloneOauth.js';

const escapeHtml = (s) => String(s).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

export function attach(ctx) {
  const ro = rcloneOauthState(ctx.state);
  const view = (f) => ({ state: f.state, deviceId: f.deviceId, provider: f.provider, status: f.status, error: f.error, remoteName: f.remoteName, code: f.code });
  ctx.control('rcloneOauth.flows', () => ({ flows: [...ro.flows.values()].map(view) }));
  ctx.control('rcloneOauth.calls', () => ({ calls: ro.calls }));
  ctx.control('rcloneOauth.finish', ({ state, status = 'complete', error = null, remoteName }) => {
    const f = ro.flows.get(state);
    if (!f) throw new Error(`no flow ${state}`);
    f.status = status;
    f.error = error;
    f.remoteName = status === 'complete' ? (remoteName ?? `${f.provider}-${f.state.slice(0, 6)}`) : null;
    return view(f);
  });

  ctx.route(async (req, res, url) => {
    if (req.method !== 'GET' || url.pathname !== '/oauth/rclone/authorize') return false;
    const f = ro.flows.get(url.searchParams.get('state') ?? '');
    if (!f) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('unknown sign-in');
      return true;
    }
    const allow = `${OAUTH_REDIRECT}?state=${f.state}&code=code-${f.state.slice(0, 8)}`;
    const deny = `${OAUTH_REDIRECT}?state=${f.state}&error=access_denied&error_description=${encodeURIComponent('The user denied access')}`;
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end(`<!doctype html><html><head><title>Allow access</title></head><body>
<h1>Allow rclone to reach your ${escapeHtml(f.provider)}?</h1>
<p>After you choose, your browser goes to this address:</p>
<p><a id="allow" href="${escapeHtml(allow)}">Allow</a> <a id="deny" href="${escapeHtml(deny)}">Deny</a></p>
<p>Address after approval: <code id="redirect">${escapeHtml(allow)}</code></p>
</body></html>`);
    return true;
  });
}
