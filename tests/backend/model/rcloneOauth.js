// Cloud-storage sign-ins the service runs for rclone remotes: one flow per start, keyed by its
// OAuth state. The provider's consent page is played by channels/rclone-oauth.js.
import crypto from 'node:crypto';

export const OAUTH_REDIRECT = 'http://127.0.0.1:53682/';

export function rcloneOauthState(state) {
  state.rcloneOauth ??= { flows: new Map(), calls: [] };
  return state.rcloneOauth;
}

export function newFlow(ro, { userId, deviceId, provider, base }) {
  const flowState = crypto.randomBytes(16).toString('hex');
  const flow = { state: flowState, userId, deviceId, provider, status: 'pending', error: null, remoteName: null, code: null, startedAt: Date.now() };
  flow.authUrl = `${base}/oauth/rclone/authorize?state=${flowState}&redirect_uri=${encodeURIComponent(OAUTH_REDIRECT)}`;
  ro.flows.set(flowState, flow);
  return flow;
}

export const flowView = (f) => ({ state: f.state, status: f.status, error: f.error, remoteName: f.remoteName });
