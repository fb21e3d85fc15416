import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SEED, withBackend } from './harness.js';

test('rclone sign-ins: start, the consent page, complete with the code, cancel, and only for the owner', () =>
  withBackend(async ({ base, control, signIn, rpc }) => {
    const c = rpc(await signIn(SEED));
    const [device] = await c.query('device.list');
    const started = await c.mutate('rcloneOauth.start', { id: device.id, provider: 'drive' });
    assert.equal(started.loopback, true);
    assert.equal((await c.query('rcloneOauth.status', { state: started.state })).status, 'pending');

    // The consent page leads to the loopback address with this flow's state and a code.
    const page = await (await fetch(started.authUrl)).text();
    const redirect = /<code id="redirect">([^<]+)<\/code>/.exec(page)[1].replace(/&#38;/g, '&');
    const url = new URL(redirect);
    assert.equal(url.searchParams.get('state'), started.state);
    const done = await c.mutate('rcloneOauth.complete', { state: started.state, code: url.searchParams.get('code') });
    assert.equal(done.status, 'complete');
    assert.match(done.remoteName, /^drive-/);
    await assert.rejects(c.mutate('rcloneOauth.complete', { state: started.state, code: 'again' }), { code: 'BAD_REQUEST' });

    const second = await c.mutate('rcloneOauth.start', { id: device.id, provider: 'drive' });
    assert.deepEqual(await c.mutate('rcloneOauth.cancel', { state: second.state, error: 'denied' }), { state: second.state, status: 'cancelled', error: 'denied', remoteName: null });
    assert.deepEqual((await control('rcloneOauth.calls')).calls.map((k) => k.kind), ['start', 'complete', 'complete', 'start', 'cancel']);

    const other = rpc(await signIn('someone@example.com'));
    await assert.rejects(other.query('rcloneOauth.status', { state: started.state }), { code: 'NOT_FOUND' });
    await assert.rejects(other.mutate('rcloneOauth.start', { id: device.id, provider: 'drive' }), { code: 'NOT_FOUND' });
    assert.equal((await fetch(`${base}/oauth/rclone/authorize?state=nope`)).status, 404);
  }));
