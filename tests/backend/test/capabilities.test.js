import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WebSocket } from 'ws';
import { startBackend } from '../server.js';

// Two frontends of one user: one answers agent requests, the other relays through the RPC.
test('an agent request pushed to a tab comes back as its answer; frontendHost.execute relays one tab to another', async () => {
  const b = await startBackend({ lifetime: 30 });
  const base = `http://127.0.0.1:${b.port}`;
  const control = async (name, body = {}) => {
    const r = await fetch(`${base}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) });
    const out = await r.json();
    if (r.status !== 200) throw new Error(out.error);
    return out;
  };
  const page = { origin: 'http://127.0.0.1:3001', 'content-type': 'application/json' };
  await fetch(`${base}/api/auth/email-otp/send-verification-otp`, { method: 'POST', headers: page, body: JSON.stringify({ email: 'caps@example.com', type: 'sign-in' }) });
  const { code } = await control('web.otp', { email: 'caps@example.com' });
  const ok = await fetch(`${base}/api/auth/sign-in/email-otp`, { method: 'POST', headers: page, body: JSON.stringify({ email: 'caps@example.com', otp: code }) });
  const token = ok.headers.get('set-auth-token');
  const ws = new WebSocket(`ws://127.0.0.1:${b.port}/ws/v1/frontend?tabId=answering&platform=web&kind=orchestrator&token=${encodeURIComponent(token)}`);
  const seen = [];
  ws.on('message', (d) => {
    const m = JSON.parse(String(d));
    if (m.type !== 'FUNCTION_CALL_REQUEST_AGENT') return;
    seen.push(m.payload);
    const { requestId, agentId, edgeId, functionName } = m.payload;
    const answer = functionName === 'fail' ? { success: false, error: 'Unknown frontend capability function: fail' } : { success: true, result: { echoed: m.payload.args } };
    ws.send(JSON.stringify({ type: 'FUNCTION_CALL_RESULT_AGENT', payload: { agentId, requestId, edgeId, ...answer } }));
  });
  try {
    await new Promise((r) => ws.on('open', r));

    const direct = await control('frontend.callAgent', { tab: 'answering', functionName: 'control_get', args: { control: 'todo.open' } });
    assert.equal(direct.success, true);
    assert.deepEqual(direct.result, { echoed: { control: 'todo.open' } });
    assert.equal(direct.requestId, seen[0].requestId);

    const rpc = (path, input) =>
      fetch(`${base}/trpc/cookie/${path}`, { method: 'POST', headers: { ...page, authorization: `Bearer ${token}`, 'x-tab-id': 'other' }, body: JSON.stringify(input) }).then((r) => r.json());
    const relayed = await rpc('frontendHost.execute', { functionName: 'ui_call', args: { method: 'ui.describe' }, targetFrontendId: 'answering' });
    assert.deepEqual(relayed.result.data, { success: true, result: { echoed: { method: 'ui.describe' } } });
    const refused = await rpc('frontendHost.execute', { functionName: 'fail', args: {}, targetFrontendId: 'answering' });
    assert.deepEqual(refused.result.data, { success: false, error: 'Unknown frontend capability function: fail' });
    const nobody = await rpc('frontendHost.execute', { functionName: 'ui_call', args: {}, targetFrontendId: 'no-such-tab' });
    assert.equal(nobody.error.data.code, 'NOT_FOUND');
  } finally {
    ws.terminate();
    await b.close();
  }
});
