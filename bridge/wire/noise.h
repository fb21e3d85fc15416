#pragma once
// Noise_NX_25519_ChaChaPoly_BLAKE2b, initiator side only, on libsodium's primitives.
// Every Noise message is one binary WebSocket frame (the agent's connection) or one
// length-prefixed record (the CLI RPC, which drives the lower operations itself).

#include <cstddef>
#include <cstdint>

#include "bridge/base/random.h"

struct ws_conn;

constexpr size_t NOISE_KEY_LEN = 32;
constexpr size_t NOISE_HASH_LEN = 64;
constexpr size_t NOISE_TAG_LEN = 16;
constexpr size_t NOISE_MSG1_LEN = 32;
constexpr size_t NOISE_MSG2_MIN = 96;          // re, encrypted s, empty encrypted payload
constexpr size_t NOISE_MSG2_PAYLOAD_MAX = 64;  // what the initiator accepts in message 2
constexpr size_t NOISE_MAX_PLAINTEXT = 66544;  // largest plaintext noise_send takes
constexpr size_t NOISE_MAX_CIPHERTEXT = 66560;

// A CipherState. The AEAD nonce is four zero bytes, then `nonce` little-endian.
struct noise_cipher {
    uint8_t key[32];
    uint32_t has_key;
    uint64_t nonce;  // messages processed with this key; 2^64 - 1 is never used
};

// A HandshakeState with its SymmetricState.
struct noise_handshake {
    uint8_t ck[64];
    uint8_t h[64];
    noise_cipher cipher;
    uint8_t rs[32];  // the responder's static key, pinned or learned
    uint32_t has_rs;
    uint8_t e_pub[32];
    uint8_t e_priv[32];
    uint8_t re[32];
    uint32_t msg_index;  // 0 at start, 1 after message 1, 2 after message 2
    uint32_t done;
};

struct noise_state {
    uint32_t transport_ready;
    noise_handshake hs;
    noise_cipher send;  // bridge to backend
    noise_cipher recv;  // backend to bridge
};

// ---- The channel over a WebSocket ---------------------------------------------------------
// Clears the state and starts the handshake; pinned_key is 32 bytes or null. 0.
int noise_init(noise_state *ns, const uint8_t *pinned_key);
// Writes message 1 and queues it as one binary frame. 0, or -1.
int noise_send_message1(noise_state *ns, ws_conn *ws);
// Before the handshake completes: reads message 2, splits, returns 0. Afterwards: decrypts a
// transport message into out and returns the plaintext length. -1 on any failure, and then
// nothing in the state has changed.
long noise_receive(noise_state *ns, const uint8_t *msg, size_t len, uint8_t *out, size_t out_cap);
// Encrypts with `send` and queues one binary frame. 0, or -1 with nothing queued and the
// counter unchanged.
int noise_send(noise_state *ns, ws_conn *ws, const uint8_t *plaintext, size_t len);
// Wipes the handshake and both ciphers, then zeroes the whole record.
void noise_wipe(noise_state *ns);

// ---- Lower operations ---------------------------------------------------------------------
int noise_handshake_init(noise_handshake *hs, const uint8_t *pinned_key);
// 32, or -1 (not at message 1, capacity under 32, random source failed).
long noise_write_message1(noise_handshake *hs, uint8_t *out, size_t out_cap);
// Message 1 from a given ephemeral secret (known-answer tests); noise_write_message1 draws it
// from random_bytes.
long noise_write_message1_from(noise_handshake *hs, const uint8_t e_priv[32], uint8_t *out,
                               size_t out_cap);
// The payload length, or -1; a failure leaves the handshake as it was.
long noise_read_message2(noise_handshake *hs, const uint8_t *msg, size_t len, uint8_t *payload,
                         size_t payload_cap);
// Fills the initiator's pair: `send` gets the first key, `recv` the second. 0, or -1 when
// the handshake has not completed.
int noise_split(noise_handshake *hs, noise_cipher *send, noise_cipher *recv);
// Empty associated data. length + 16, or -1.
long noise_cipher_encrypt(noise_cipher *c, uint8_t *out, size_t out_cap, const uint8_t *in,
                          size_t len);
// length - 16, or -1 with the counter unchanged and out untouched.
long noise_cipher_decrypt(noise_cipher *c, uint8_t *out, size_t out_cap, const uint8_t *ad,
                          size_t ad_len, const uint8_t *in, size_t len);
// noise_cipher_decrypt with the pair's receiving cipher and empty associated data.
long noise_transport_decrypt(noise_cipher *recv, uint8_t *out, size_t out_cap, const uint8_t *msg,
                             size_t len);

void noise_mix_hash(noise_handshake *hs, const uint8_t *data, size_t len);
void noise_mix_key(noise_handshake *hs, const uint8_t *ikm, size_t ikm_len);
long noise_decrypt_and_hash(noise_handshake *hs, uint8_t *out, size_t out_cap, const uint8_t *in,
                            size_t len);
// HKDF with two outputs of 64 bytes each.
void noise_hkdf(const uint8_t ck[64], const uint8_t *ikm, size_t ikm_len, uint8_t out1[64],
                uint8_t out2[64]);
// HMAC (RFC 2104) over BLAKE2b-512 with its 128-byte block.
void hmac_blake2b(uint8_t out[64], const uint8_t *key, size_t key_len, const uint8_t *data,
                  size_t data_len);
