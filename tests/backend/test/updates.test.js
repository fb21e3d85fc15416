import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { withBackend } from './harness.js';

const FIXTURES = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'updates');

// The raw response, including how it ended: a cut body is seen as an aborted response.
function get(url) {
  return new Promise((resolve, reject) => {
    http
      .get(url, (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        const done = (aborted) => resolve({ res, body: Buffer.concat(chunks), aborted });
        res.on('end', () => done(false));
        res.on('aborted', () => done(true));
        res.on('error', () => done(true));
      })
      .on('error', reject);
  });
}

// The signature line of a minisign signature checked with node's own Ed25519 against the test key.
function verifies(pkg, sigText) {
  const keyLine = fs.readFileSync(path.join(FIXTURES, 'test-key.pub'), 'utf8').split('\n')[1];
  const key = Buffer.from(keyLine, 'base64');
  const sig = Buffer.from(sigText.split('\n')[1], 'base64');
  if (!sig.subarray(2, 10).equals(key.subarray(2, 10))) return false;
  const publicKey = crypto.createPublicKey({
    key: Buffer.concat([Buffer.from('302a300506032b6570032100', 'hex'), key.subarray(10)]),
    format: 'der',
    type: 'spki',
  });
  const digest = crypto.createHash('blake2b512').update(pkg).digest();
  return crypto.verify(null, digest, publicKey, sig.subarray(10));
}

test('update feed: the package under each setting, with or without a length, cut short', () =>
  withBackend(async ({ base, control }) => {
    const feed = async () => (await fetch(`${base}/latest/latest.json`)).json();
    const first = await feed();
    assert.equal(first.version, '0.9.64');
    const entry = first.platforms['linux-x86_64'];
    assert.equal(entry.url, `${base}/updates/file/quellmoth-update.tar.gz`);
    const good = await get(entry.url);
    assert.equal(Number(good.res.headers['content-length']), good.body.length);
    assert.ok(verifies(good.body, Buffer.from(entry.signature, 'base64').toString()));

    await control('updates.set', { package: 'tampered', mode: 'chunked' });
    const t = (await feed()).platforms['linux-x86_64'];
    const tampered = await get(t.url);
    assert.equal(tampered.res.headers['content-length'], undefined);
    assert.equal(tampered.res.headers['transfer-encoding'], 'chunked');
    assert.ok(!verifies(tampered.body, Buffer.from(t.signature, 'base64').toString()));

    await control('updates.set', { package: 'otherKey', mode: 'cut' });
    const o = (await feed()).platforms['linux-x86_64'];
    assert.ok(!verifies(good.body, Buffer.from(o.signature, 'base64').toString()), 'another key id');
    const cut = await get(o.url);
    assert.ok(cut.aborted || cut.body.length < Number(cut.res.headers['content-length']));

    await control('updates.set', { available: false });
    assert.equal((await feed()).version, '0.9.63');
    await assert.rejects(control('updates.set', { mode: 'slow' }), /unknown mode/);
  }));

test('the download fixture is an attachment', () =>
  withBackend(async ({ base }) => {
    const { res, body } = await get(`${base}/downloads/quarterly-report.csv`);
    assert.equal(res.headers['content-disposition'], 'attachment; filename="quarterly-report.csv"');
    assert.equal(res.headers['content-type'], 'application/octet-stream');
    assert.match(body.toString(), /^quarter,revenue\n/);
  }));
