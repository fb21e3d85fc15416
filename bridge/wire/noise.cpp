#include "bridge/wire/noise.h"

#include <sodium.h>

#include <cstring>

#include "bridge/base/random.h"
#include "bridge/wire/ws.h"

static const char NOISE_PROTOCOL[] = "Noise_NX_25519_ChaChaPoly_BLAKE2b";

static void ensure_sodium() {
    static bool ready = false;
    if (!ready) {
        // Only selects implementations; the primitives used here work either way.
        if (sodium_init() < 0) return;
        ready = true;
    }
}

void hmac_blake2b(uint8_t out[64], const uint8_t *key, size_t key_len, const uint8_t *data,
                  size_t data_len) {
    uint8_t block[128];
    uint8_t inner[64];
    std::memset(block, 0, sizeof block);
    if (key_len > sizeof block) {
        crypto_generichash_blake2b(block, 64, key, key_len, nullptr, 0);
    } else if (key_len) {
        std::memcpy(block, key, key_len);
    }
    crypto_generichash_blake2b_state st;
    for (auto &b : block) b ^= 0x36;
    crypto_generichash_blake2b_init(&st, nullptr, 0, 64);
    crypto_generichash_blake2b_update(&st, block, sizeof block);
    crypto_generichash_blake2b_update(&st, data, data_len);
    crypto_generichash_blake2b_final(&st, inner, sizeof inner);
    for (auto &b : block) b ^= 0x36 ^ 0x5c;
    crypto_generichash_blake2b_init(&st, nullptr, 0, 64);
    crypto_generichash_blake2b_update(&st, block, sizeof block);
    crypto_generichash_blake2b_update(&st, inner, sizeof inner);
    crypto_generichash_blake2b_final(&st, out, 64);
    secure_wipe(block, sizeof block);
    secure_wipe(inner, sizeof inner);
    secure_wipe(&st, sizeof st);
}

void noise_hkdf(const uint8_t ck[64], const uint8_t *ikm, size_t ikm_len, uint8_t out1[64],
                uint8_t out2[64]) {
    uint8_t temp[64];
    uint8_t buf[65];
    const uint8_t one = 0x01;
    hmac_blake2b(temp, ck, 64, ikm, ikm_len);
    hmac_blake2b(out1, temp, 64, &one, 1);
    std::memcpy(buf, out1, 64);
    buf[64] = 0x02;
    hmac_blake2b(out2, temp, 64, buf, sizeof buf);
    secure_wipe(temp, sizeof temp);
    secure_wipe(buf, sizeof buf);
}

void noise_mix_hash(noise_handshake *hs, const uint8_t *data, size_t len) {
    crypto_generichash_blake2b_state st;
    crypto_generichash_blake2b_init(&st, nullptr, 0, 64);
    crypto_generichash_blake2b_update(&st, hs->h, 64);
    if (len) crypto_generichash_blake2b_update(&st, data, len);
    crypto_generichash_blake2b_final(&st, hs->h, 64);
    secure_wipe(&st, sizeof st);
}

void noise_mix_key(noise_handshake *hs, const uint8_t *ikm, size_t ikm_len) {
    uint8_t out1[64], out2[64];
    noise_hkdf(hs->ck, ikm, ikm_len, out1, out2);
    std::memcpy(hs->ck, out1, 64);
    std::memcpy(hs->cipher.key, out2, 32);
    hs->cipher.has_key = 1;
    hs->cipher.nonce = 0;
    secure_wipe(out1, sizeof out1);
    secure_wipe(out2, sizeof out2);
}

static void make_nonce(uint8_t nonce[12], uint64_t n) {
    std::memset(nonce, 0, 4);
    for (int i = 0; i < 8; i++) nonce[4 + i] = static_cast<uint8_t>(n >> (8 * i));
}

static long cipher_encrypt_ad(noise_cipher *c, uint8_t *out, size_t out_cap, const uint8_t *ad,
                              size_t ad_len, const uint8_t *in, size_t len) {
    if (!c->has_key) {
        if (out_cap < len) return -1;
        if (len) std::memmove(out, in, len);
        return static_cast<long>(len);
    }
    if (c->nonce == UINT64_MAX || len > out_cap || out_cap - len < NOISE_TAG_LEN) return -1;
    uint8_t nonce[12];
    make_nonce(nonce, c->nonce);
    unsigned long long clen = 0;
    crypto_aead_chacha20poly1305_ietf_encrypt(out, &clen, in, len, ad, ad_len, nullptr, nonce,
                                              c->key);
    c->nonce++;
    return static_cast<long>(clen);
}

long noise_cipher_encrypt(noise_cipher *c, uint8_t *out, size_t out_cap, const uint8_t *in,
                          size_t len) {
    return cipher_encrypt_ad(c, out, out_cap, nullptr, 0, in, len);
}

long noise_cipher_decrypt(noise_cipher *c, uint8_t *out, size_t out_cap, const uint8_t *ad,
                          size_t ad_len, const uint8_t *in, size_t len) {
    if (!c->has_key) {
        if (out_cap < len) return -1;
        if (len) std::memmove(out, in, len);
        return static_cast<long>(len);
    }
    // libsodium writes len - 16 bytes without being told the room, so the room is checked
    // here first.
    if (c->nonce == UINT64_MAX || len < NOISE_TAG_LEN || out_cap < len - NOISE_TAG_LEN) return -1;
    uint8_t nonce[12];
    make_nonce(nonce, c->nonce);
    unsigned long long mlen = 0;
    if (crypto_aead_chacha20poly1305_ietf_decrypt(out, &mlen, nullptr, in, len, ad, ad_len, nonce,
                                                  c->key) != 0) {
        return -1;
    }
    c->nonce++;
    return static_cast<long>(mlen);
}

long noise_transport_decrypt(noise_cipher *recv, uint8_t *out, size_t out_cap, const uint8_t *msg,
                             size_t len) {
    return noise_cipher_decrypt(recv, out, out_cap, nullptr, 0, msg, len);
}

long noise_decrypt_and_hash(noise_handshake *hs, uint8_t *out, size_t out_cap, const uint8_t *in,
                            size_t len) {
    const long n = noise_cipher_decrypt(&hs->cipher, out, out_cap, hs->h, 64, in, len);
    if (n < 0) return -1;
    noise_mix_hash(hs, in, len);
    return n;
}

int noise_handshake_init(noise_handshake *hs, const uint8_t *pinned_key) {
    ensure_sodium();
    secure_wipe(hs, sizeof *hs);
    if (pinned_key) {
        std::memcpy(hs->rs, pinned_key, 32);
        hs->has_rs = 1;
    }
    std::memset(hs->h, 0, 64);
    std::memcpy(hs->h, NOISE_PROTOCOL, sizeof NOISE_PROTOCOL - 1);
    std::memcpy(hs->ck, hs->h, 64);
    noise_mix_hash(hs, nullptr, 0);  // the empty prologue
    return 0;
}

long noise_write_message1(noise_handshake *hs, uint8_t *out, size_t out_cap) {
    if (hs->msg_index != 0 || hs->done || out_cap < NOISE_MSG1_LEN) return -1;
    uint8_t priv[32];
    if (random_bytes(priv, sizeof priv) != 0) return -1;
    const long n = noise_write_message1_from(hs, priv, out, out_cap);
    secure_wipe(priv, sizeof priv);
    return n;
}

long noise_write_message1_from(noise_handshake *hs, const uint8_t e_priv[32], uint8_t *out,
                               size_t out_cap) {
    if (hs->msg_index != 0 || hs->done || out_cap < NOISE_MSG1_LEN) return -1;
    std::memcpy(hs->e_priv, e_priv, 32);
    crypto_scalarmult_base(hs->e_pub, hs->e_priv);
    std::memcpy(out, hs->e_pub, 32);
    noise_mix_hash(hs, hs->e_pub, 32);
    noise_mix_hash(hs, nullptr, 0);  // EncryptAndHash of the empty payload, cipher still empty
    hs->msg_index = 1;
    return 32;
}

// The steps of message 2 on a working copy; the caller commits it only on success.
static long read_message2(noise_handshake *hs, const uint8_t *msg, size_t len, uint8_t *payload,
                          size_t payload_cap) {
    uint8_t dh[32];
    uint8_t s[32];
    std::memcpy(hs->re, msg, 32);
    noise_mix_hash(hs, hs->re, 32);
    if (crypto_scalarmult(dh, hs->e_priv, hs->re) != 0 || sodium_is_zero(dh, 32)) {
        secure_wipe(dh, sizeof dh);
        return -1;
    }
    noise_mix_key(hs, dh, 32);
    if (noise_decrypt_and_hash(hs, s, sizeof s, msg + 32, 48) != 32) {
        secure_wipe(dh, sizeof dh);
        return -1;
    }
    if (hs->has_rs) {
        if (sodium_memcmp(s, hs->rs, 32) != 0) {
            secure_wipe(dh, sizeof dh);
            secure_wipe(s, sizeof s);
            return -1;
        }
    } else {
        std::memcpy(hs->rs, s, 32);
        hs->has_rs = 1;
    }
    const int es = crypto_scalarmult(dh, hs->e_priv, s);
    secure_wipe(s, sizeof s);
    if (es != 0 || sodium_is_zero(dh, 32)) {
        secure_wipe(dh, sizeof dh);
        return -1;
    }
    noise_mix_key(hs, dh, 32);
    secure_wipe(dh, sizeof dh);
    if (len - 80 - NOISE_TAG_LEN > payload_cap) return -1;
    const long n = noise_decrypt_and_hash(hs, payload, payload_cap, msg + 80, len - 80);
    if (n < 0) return -1;
    hs->msg_index = 2;
    hs->done = 1;
    return n;
}

long noise_read_message2(noise_handshake *hs, const uint8_t *msg, size_t len, uint8_t *payload,
                         size_t payload_cap) {
    if (hs->msg_index != 1 || hs->done || len < NOISE_MSG2_MIN) return -1;
    noise_handshake work;
    std::memcpy(&work, hs, sizeof work);
    const long n = read_message2(&work, msg, len, payload, payload_cap);
    if (n >= 0) std::memcpy(hs, &work, sizeof work);
    secure_wipe(&work, sizeof work);
    return n;
}

int noise_split(noise_handshake *hs, noise_cipher *send, noise_cipher *recv) {
    if (!hs->done) return -1;
    uint8_t out1[64], out2[64];
    noise_hkdf(hs->ck, nullptr, 0, out1, out2);
    std::memcpy(send->key, out1, 32);
    std::memcpy(recv->key, out2, 32);
    send->has_key = recv->has_key = 1;
    send->nonce = recv->nonce = 0;
    secure_wipe(out1, sizeof out1);
    secure_wipe(out2, sizeof out2);
    return 0;
}

int noise_init(noise_state *ns, const uint8_t *pinned_key) {
    secure_wipe(ns, sizeof *ns);
    return noise_handshake_init(&ns->hs, pinned_key);
}

int noise_send_message1(noise_state *ns, ws_conn *ws) {
    uint8_t m1[NOISE_MSG1_LEN];
    if (ns->hs.msg_index != 0 || ws_is_closed(ws) || ws_reserve_tx(ws, sizeof m1) != 0) return -1;
    if (noise_write_message1(&ns->hs, m1, sizeof m1) != 32) return -1;
    return ws_queue_frame(ws, WS_OP_BINARY, m1, sizeof m1);
}

long noise_receive(noise_state *ns, const uint8_t *msg, size_t len, uint8_t *out, size_t out_cap) {
    if (ns->transport_ready) return noise_transport_decrypt(&ns->recv, out, out_cap, msg, len);
    uint8_t payload[NOISE_MSG2_PAYLOAD_MAX];
    const long n = noise_read_message2(&ns->hs, msg, len, payload, sizeof payload);
    secure_wipe(payload, sizeof payload);
    if (n < 0) return -1;
    if (noise_split(&ns->hs, &ns->send, &ns->recv) != 0) return -1;
    ns->transport_ready = 1;
    return 0;
}

int noise_send(noise_state *ns, ws_conn *ws, const uint8_t *plaintext, size_t len) {
    if (!ns->transport_ready || len > NOISE_MAX_PLAINTEXT) return -1;
    if (ws_reserve_tx(ws, len + NOISE_TAG_LEN) != 0) return -1;
    uint8_t ct[NOISE_MAX_CIPHERTEXT];
    const uint64_t nonce = ns->send.nonce;
    const long n = noise_cipher_encrypt(&ns->send, ct, sizeof ct, plaintext, len);
    if (n < 0) return -1;
    if (ws_queue_frame(ws, WS_OP_BINARY, ct, static_cast<size_t>(n)) != 0) {
        // Never sent: take the counter back so the peer's next expected nonce still matches.
        ns->send.nonce = nonce;
        return -1;
    }
    return 0;
}

void noise_wipe(noise_state *ns) {
    secure_wipe(&ns->hs, sizeof ns->hs);
    secure_wipe(&ns->send, sizeof ns->send);
    secure_wipe(&ns->recv, sizeof ns->recv);
    secure_wipe(ns, sizeof *ns);
}
