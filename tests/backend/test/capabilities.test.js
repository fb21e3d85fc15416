import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WebSocket } from 'ws';
import { withBackend } from './harness.js';

// Two frontends of one user: one answers agent requests, the other relays through the RPC.
test('an agent request pushed to a tab comes back as its answer; frontendHost.execute relays one tab to another', () =>
  withBackend(async ({ base, control, signIn }) => {
    const page = { origin: 'http://127.0.0.1:3001', 'content-type': 'application/json' };
    const token = await signIn('caps@example.com');
    const port = new URL(base).port;
    const ws = new WebSocket(`ws://127.0.0.1:${port}/ws/v1/frontend?tabId=answering&platform=web&kind=orchestrator&token=${encodeURIComponent(token)}`);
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
    }
  }));
