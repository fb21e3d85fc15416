// Tool operations and scans without a connected agent: what is refused, and "forget", which
// needs no machine. (With the real agent: webui's *.agent-test.tsx, run by ctest.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { withBackend, SEED } from './harness.js';
import { scanEntries } from '../model/toolOps.js';

const refused = async (p) => {
  try {
    await p;
  } catch (e) {
    return e.code;
  }
  assert.fail('not refused');
};

test('tool operations on a machine without its agent', async () => {
  await withBackend(async ({ control, signIn, rpc, store }) => {
    const me = rpc(await signIn(SEED));
    const { device } = await control('devices.add', { name: 'tool-box' });
    const other = rpc(await signIn('someone-else@quellmoth.test'));
    const op = (kind, toolKey = 'qm-fake-tool') => ({ id: device.id, toolKey, kind, operationId: crypto.randomUUID() });

    assert.equal(await refused(me.mutate('device.toolOp', op('install'))), 'PRECONDITION_FAILED');
    assert.equal(await refused(me.mutate('device.toolOp', op('install', 'no-such-tool'))), 'BAD_REQUEST');
    assert.equal(await refused(other.mutate('device.toolOp', op('install'))), 'NOT_FOUND');
    assert.equal(await refused(me.mutate('device.scanTools', { id: device.id })), 'PRECONDITION_FAILED');
    assert.equal(await refused(me.mutate('device.cancelToolOp', { id: device.id, operationId: 'nothing' })), 'NOT_FOUND');

    // Forgetting drops the tool from the machine's state without asking the machine.
    store.devices.get(device.id).metadata = { installedTools: { 'qm-fake-tool': { installed: true }, gh: { installed: false } } };
    const answer = await me.mutate('device.toolOp', op('forget'));
    assert.deepEqual(answer, { ok: true, cmd: null, output: '', error: null, exitCode: null, tools: { gh: { installed: false } } });
    assert.deepEqual(store.devices.get(device.id).metadata.installedTools, { gh: { installed: false } });
  });
});

test('the scan request names each catalogue tool with its version and status commands', () => {
  const text = scanEntries({
    a: { versionCmd: 'a --version', statusCmd: 'a whoami' },
    b: { versionCmd: 'b -v' },
    c: { statusCmd: 'c ok' },
  });
  const b64 = (s) => Buffer.from(s).toString('base64');
  assert.equal(text, `a\t${b64('a --version')}\t${b64('a whoami')}\nb\t${b64('b -v')}\t\n`);
});
