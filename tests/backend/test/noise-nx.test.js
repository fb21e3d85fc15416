// The stand-in's Noise responder against the repository's NX vectors, byte for byte.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { NxResponder, keyPair, toHex, fromHex } from '../channels/noise-nx.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const vectors = path.join(here, '../../vectors/noise-nx-25519-chachapoly-blake2b.json');
const file = JSON.parse(fs.readFileSync(vectors, 'utf8'));

for (const v of file.vectors) {
  test(`responder: ${v.description.slice(0, 60)}`, () => {
    const r = new NxResponder({ staticKey: keyPair(fromHex(v.resp_static)), ephemeralKey: keyPair(fromHex(v.resp_ephemeral)) });
    assert.equal(toHex(r.s.publicKey), v.resp_static_public);
    const [m0, m1, ...transport] = v.messages;
    assert.equal(toHex(r.readMessage1(fromHex(m0.ciphertext))), m0.payload);
    assert.equal(toHex(r.writeMessage2(fromHex(m1.payload))), m1.ciphertext);
    assert.equal(toHex(r.h), v.handshake_hash);
    const { send, recv } = r.split();
    transport.forEach((m, i) => {
      const fromInitiator = i % 2 === 0;
      if (fromInitiator) {
        assert.equal(toHex(recv.decrypt(new Uint8Array(0), fromHex(m.ciphertext))), m.payload);
      } else {
        assert.equal(toHex(send.encrypt(new Uint8Array(0), fromHex(m.payload))), m.ciphertext);
      }
    });
  });
}
