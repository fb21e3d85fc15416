// Noise_NX_25519_ChaChaPoly_BLAKE2b, responder side, written on libsodium-wrappers from the
// Noise Protocol Framework (revision 34) alone. It is deliberately independent of the
// agent's C++ code: the two only meet on the wire.
import _sodium from 'libsodium-wrappers';

await _sodium.ready;
const sodium = _sodium;

const PROTOCOL = 'Noise_NX_25519_ChaChaPoly_BLAKE2b';
const HASHLEN = 64;
const BLOCKLEN = 128;
const TAGLEN = 16;

const concat = (...parts) => {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
};

const hash = (data) => sodium.crypto_generichash(HASHLEN, data, null);

// HMAC (RFC 2104) over BLAKE2b: keyed BLAKE2b is a different function.
function hmac(key, data) {
  let k = key.length > BLOCKLEN ? hash(key) : key;
  const block = new Uint8Array(BLOCKLEN);
  block.set(k);
  const ipad = block.map((b) => b ^ 0x36);
  const opad = block.map((b) => b ^ 0x5c);
  return hash(concat(opad, hash(concat(ipad, data))));
}

function hkdf(ck, ikm) {
  const temp = hmac(ck, ikm);
  const out1 = hmac(temp, Uint8Array.of(1));
  const out2 = hmac(temp, concat(out1, Uint8Array.of(2)));
  return [out1, out2];
}

function nonceBytes(n) {
  const nonce = new Uint8Array(12);
  let v = BigInt(n);
  for (let i = 0; i < 8; i++) {
    nonce[4 + i] = Number(v & 0xffn);
    v >>= 8n;
  }
  return nonce;
}

export class CipherState {
  constructor(key = null) {
    this.k = key;
    this.n = 0n;
  }
  encrypt(ad, plaintext) {
    if (!this.k) return plaintext;
    if (this.n === 0xffffffffffffffffn) throw new Error('nonce exhausted');
    const c = sodium.crypto_aead_chacha20poly1305_ietf_encrypt(plaintext, ad, null, nonceBytes(this.n), this.k);
    this.n += 1n;
    return c;
  }
  decrypt(ad, ciphertext) {
    if (!this.k) return ciphertext;
    if (this.n === 0xffffffffffffffffn) throw new Error('nonce exhausted');
    if (ciphertext.length < TAGLEN) throw new Error('short ciphertext');
    const p = sodium.crypto_aead_chacha20poly1305_ietf_decrypt(null, ciphertext, ad, nonceBytes(this.n), this.k);
    this.n += 1n;
    return p;
  }
}

export function keyPair(secret = null) {
  const sk = secret ?? sodium.randombytes_buf(32);
  return { secretKey: sk, publicKey: sodium.crypto_scalarmult_base(sk) };
}

function dh(sk, pk) {
  // crypto_scalarmult refuses an all-zero result (a low-order point), which Noise allows us
  // to treat as failure.
  return sodium.crypto_scalarmult(sk, pk);
}

// One handshake as responder. readMessage1 then writeMessage2, then split().
export class NxResponder {
  constructor({ staticKey, ephemeralKey = null, prologue = new Uint8Array(0) }) {
    this.s = staticKey;
    this.e = ephemeralKey;
    const name = new TextEncoder().encode(PROTOCOL);
    const h = new Uint8Array(HASHLEN);
    h.set(name);
    this.h = h;
    this.ck = h.slice();
    this.cipher = new CipherState();
    this.mixHash(prologue);
  }
  mixHash(data) {
    this.h = hash(concat(this.h, data));
  }
  mixKey(ikm) {
    const [ck, temp] = hkdf(this.ck, ikm);
    this.ck = ck;
    this.cipher = new CipherState(temp.slice(0, 32));
  }
  encryptAndHash(p) {
    const c = this.cipher.encrypt(this.h, p);
    this.mixHash(c);
    return c;
  }
  decryptAndHash(c) {
    const p = this.cipher.decrypt(this.h, c);
    this.mixHash(c);
    return p;
  }
  // -> e ; returns the initiator's payload.
  readMessage1(msg) {
    if (msg.length < 32) throw new Error('message 1 too short');
    this.re = msg.slice(0, 32);
    this.mixHash(this.re);
    return this.decryptAndHash(msg.slice(32));
  }
  // <- e, ee, s, es
  writeMessage2(payload = new Uint8Array(0)) {
    if (!this.e) this.e = keyPair();
    this.mixHash(this.e.publicKey);
    this.mixKey(dh(this.e.secretKey, this.re));
    const encS = this.encryptAndHash(this.s.publicKey);
    this.mixKey(dh(this.s.secretKey, this.re));
    const encP = this.encryptAndHash(payload);
    return concat(this.e.publicKey, encS, encP);
  }
  // The responder receives with the first key (initiator to responder) and sends with the
  // second: assigned by role, not by who wrote last.
  split() {
    const [k1, k2] = hkdf(this.ck, new Uint8Array(0));
    return { recv: new CipherState(k1.slice(0, 32)), send: new CipherState(k2.slice(0, 32)) };
  }
}

export const toHex = (b) => Buffer.from(b).toString('hex');
export const fromHex = (s) => new Uint8Array(Buffer.from(s, 'hex'));
