// The Noise initiator against the shared NX vectors, then the failures it must refuse.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/base/json.h"
#include "bridge/wire/noise.h"
#include "bridge/wire/ws.h"
#include "tests/unit/bridge/testdata.h"

namespace {

using bytes = std::vector<uint8_t>;

bytes unhex(std::string_view s) {
    bytes out(s.size() / 2);
    for (size_t i = 0; i < out.size(); i++) {
        out[i] = static_cast<uint8_t>(std::stoi(std::string(s.substr(2 * i, 2)), nullptr, 16));
    }
    return out;
}

std::string_view span_of(const json_span &s) {
    return std::string_view(s.ptr, s.len);
}

std::string_view field(const json_span &obj, const char *key) {
    json_span s{nullptr, 0};
    EXPECT_EQ(json_get_string_span(obj.ptr, obj.len, key, &s), 1) << key;
    return span_of(s);
}

struct Message {
    bytes payload, ciphertext;
};
struct Vector {
    std::string description;
    bytes init_ephemeral, resp_static_public, handshake_hash;
    std::vector<Message> messages;
};

std::vector<Vector> load_vectors() {
    static const std::string text =
        read_text_file(testdata_path("noise-nx-25519-chachapoly-blake2b.json"));
    std::vector<Vector> out;
    json_span arr;
    if (!json_get_array(text.data(), text.size(), "vectors", &arr)) return out;
    size_t cur = 0;
    json_span v;
    json_type t;
    while (json_next_element(arr.ptr, arr.len, &cur, &v, &t) == 1) {
        Vector vec;
        vec.description = std::string(field(v, "description"));
        EXPECT_EQ(field(v, "init_prologue"), "");
        vec.init_ephemeral = unhex(field(v, "init_ephemeral"));
        vec.resp_static_public = unhex(field(v, "resp_static_public"));
        vec.handshake_hash = unhex(field(v, "handshake_hash"));
        json_span msgs;
        EXPECT_EQ(json_get_array(v.ptr, v.len, "messages", &msgs), 1);
        size_t mc = 0;
        json_span m;
        while (json_next_element(msgs.ptr, msgs.len, &mc, &m, &t) == 1) {
            vec.messages.push_back({unhex(field(m, "payload")), unhex(field(m, "ciphertext"))});
        }
        out.push_back(std::move(vec));
    }
    return out;
}

struct Initiator {
    noise_handshake hs;
    noise_cipher send, recv;
};

// Runs the handshake of a vector; returns false on the first mismatch.
void handshake(Initiator &in, const Vector &v, const uint8_t *pin) {
    ASSERT_EQ(noise_handshake_init(&in.hs, pin), 0);
    uint8_t m1[32];
    ASSERT_EQ(noise_write_message1_from(&in.hs, v.init_ephemeral.data(), m1, sizeof m1), 32);
    ASSERT_EQ(bytes(m1, m1 + 32), v.messages[0].ciphertext);
    uint8_t payload[64];
    const bytes &m2 = v.messages[1].ciphertext;
    ASSERT_EQ(noise_read_message2(&in.hs, m2.data(), m2.size(), payload, sizeof payload),
              static_cast<long>(v.messages[1].payload.size()));
    ASSERT_EQ(bytes(payload, payload + v.messages[1].payload.size()), v.messages[1].payload);
    ASSERT_EQ(bytes(in.hs.h, in.hs.h + 64), v.handshake_hash);
    ASSERT_EQ(bytes(in.hs.rs, in.hs.rs + 32), v.resp_static_public);
    ASSERT_EQ(noise_split(&in.hs, &in.send, &in.recv), 0);
}

TEST(NoiseVectors, AllSetsByteForByte) {
    const auto vectors = load_vectors();
    ASSERT_EQ(vectors.size(), 3u);
    std::vector<uint8_t> buf(70000);
    for (const auto &v : vectors) {
        SCOPED_TRACE(v.description);
        for (int pinned = 0; pinned < 2; pinned++) {
            Initiator in;
            handshake(in, v, pinned ? v.resp_static_public.data() : nullptr);
            if (HasFatalFailure()) return;
            for (size_t i = 2; i < v.messages.size(); i++) {
                const Message &m = v.messages[i];
                if (i % 2 == 0) {
                    const long n = noise_cipher_encrypt(&in.send, buf.data(), buf.size(),
                                                        m.payload.data(), m.payload.size());
                    ASSERT_EQ(n, static_cast<long>(m.ciphertext.size())) << "message " << i;
                    EXPECT_EQ(bytes(buf.begin(), buf.begin() + n), m.ciphertext) << i;
                } else {
                    // Exactly the plaintext's size is enough room.
                    const long n =
                        noise_transport_decrypt(&in.recv, buf.data(), m.payload.size(),
                                                m.ciphertext.data(), m.ciphertext.size());
                    ASSERT_EQ(n, static_cast<long>(m.payload.size())) << "message " << i;
                    EXPECT_EQ(bytes(buf.begin(), buf.begin() + n), m.payload) << i;
                }
            }
        }
    }
}

// A responder of our own for the cases no vector holds: built from libsodium and the
// symmetric helpers, with a payload and keys of the test's choosing.
bytes respond(const uint8_t m1[32], const bytes &payload, const uint8_t s_priv[32],
              const uint8_t *e_priv_override = nullptr, const uint8_t *re_override = nullptr) {
    noise_handshake r;
    noise_handshake_init(&r, nullptr);
    noise_mix_hash(&r, m1, 32);
    noise_mix_hash(&r, nullptr, 0);
    uint8_t e_priv[32], e_pub[32], s_pub[32], dh[32];
    if (e_priv_override) {
        std::memcpy(e_priv, e_priv_override, 32);
    } else {
        randombytes_buf(e_priv, 32);
    }
    crypto_scalarmult_base(e_pub, e_priv);
    crypto_scalarmult_base(s_pub, s_priv);
    bytes out(e_pub, e_pub + 32);
    if (re_override) std::memcpy(out.data(), re_override, 32);
    noise_mix_hash(&r, out.data(), 32);
    if (crypto_scalarmult(dh, e_priv, m1) != 0) return {};
    noise_mix_key(&r, dh, 32);
    auto encrypt_and_hash = [&](const uint8_t *p, size_t n) {
        bytes c(n + 16);
        uint8_t nonce[12] = {0};
        for (int i = 0; i < 8; i++) nonce[4 + i] = static_cast<uint8_t>(r.cipher.nonce >> (8 * i));
        unsigned long long clen;
        crypto_aead_chacha20poly1305_ietf_encrypt(c.data(), &clen, p, n, r.h, 64, nullptr, nonce,
                                                  r.cipher.key);
        r.cipher.nonce++;
        noise_mix_hash(&r, c.data(), c.size());
        out.insert(out.end(), c.begin(), c.end());
    };
    encrypt_and_hash(s_pub, 32);
    if (crypto_scalarmult(dh, s_priv, m1) != 0) return {};
    noise_mix_key(&r, dh, 32);
    encrypt_and_hash(payload.data(), payload.size());
    return out;
}

struct Fixture {
    uint8_t s_priv[32], s_pub[32];
    Fixture() {
        randombytes_buf(s_priv, 32);
        crypto_scalarmult_base(s_pub, s_priv);
    }
};

long try_message2(const bytes &payload, const uint8_t *pin, const uint8_t *s_priv, size_t cut = 0,
                  const uint8_t *re_override = nullptr) {
    noise_handshake hs;
    noise_handshake_init(&hs, pin);
    uint8_t m1[32];
    if (noise_write_message1(&hs, m1, sizeof m1) != 32) return -2;
    bytes m2 = respond(m1, payload, s_priv, nullptr, re_override);
    if (cut) m2.resize(m2.size() - cut);
    uint8_t out[64];
    noise_handshake before = hs;
    const long n = noise_read_message2(&hs, m2.data(), m2.size(), out, sizeof out);
    if (n < 0) {
        // A refused message 2 leaves the handshake exactly as it was.
        EXPECT_EQ(std::memcmp(&before, &hs, sizeof hs), 0);
    } else {
        EXPECT_EQ(hs.done, 1u);
    }
    return n;
}

TEST(NoiseFailures, MessageTwoTable) {
    Fixture f;
    uint8_t other[32];
    randombytes_buf(other, 32);
    const uint8_t zero_point[32] = {0};
    EXPECT_EQ(try_message2({}, nullptr, f.s_priv), 0);
    EXPECT_EQ(try_message2({}, f.s_pub, f.s_priv), 0);
    EXPECT_EQ(try_message2(bytes(64, 7), f.s_pub, f.s_priv), 64);
    EXPECT_EQ(try_message2(bytes(65, 7), f.s_pub, f.s_priv), -1);
    EXPECT_EQ(try_message2(bytes(1, 7), nullptr, f.s_priv, 1), -1);     // 96 bytes but tag cut
    EXPECT_EQ(try_message2({}, nullptr, f.s_priv, 1), -1);              // 95 bytes
    EXPECT_EQ(try_message2({}, other, f.s_priv), -1);                   // pinned key differs
    EXPECT_EQ(try_message2({}, nullptr, f.s_priv, 0, zero_point), -1);  // low-order ephemeral
}

TEST(NoiseFailures, OutOfOrderCallsChangeNothing) {
    noise_handshake hs;
    noise_handshake_init(&hs, nullptr);
    uint8_t buf[128] = {0};
    EXPECT_EQ(noise_read_message2(&hs, buf, 96, buf, 64), -1);
    noise_cipher a{}, b{};
    EXPECT_EQ(noise_split(&hs, &a, &b), -1);
    EXPECT_EQ(noise_write_message1(&hs, buf, 31), -1);
    EXPECT_EQ(hs.msg_index, 0u);
    EXPECT_EQ(noise_write_message1(&hs, buf, 32), 32);
    EXPECT_EQ(noise_write_message1(&hs, buf, 32), -1);
}

TEST(NoiseFailures, TamperedFrameAndCounterLimit) {
    const auto vectors = load_vectors();
    ASSERT_FALSE(vectors.empty());
    const Vector &v = vectors[0];
    Initiator in;
    handshake(in, v, v.resp_static_public.data());
    ASSERT_FALSE(HasFatalFailure());
    uint8_t out[256];
    bytes bad = v.messages[3].ciphertext;
    bad[0] ^= 1;
    EXPECT_EQ(noise_transport_decrypt(&in.recv, out, sizeof out, bad.data(), bad.size()), -1);
    EXPECT_EQ(in.recv.nonce, 0u);
    // The next genuine message was made with counter 1: it fails too.
    const bytes &next = v.messages[5].ciphertext;
    EXPECT_EQ(noise_transport_decrypt(&in.recv, out, sizeof out, next.data(), next.size()), -1);
    // Too little room is refused before decrypting.
    const bytes &good = v.messages[3].ciphertext;
    EXPECT_EQ(noise_transport_decrypt(&in.recv, out, good.size() - 17, good.data(), good.size()),
              -1);
    EXPECT_EQ(noise_transport_decrypt(&in.recv, out, sizeof out, good.data(), 15), -1);
    EXPECT_EQ(in.recv.nonce, 0u);

    in.send.nonce = UINT64_MAX;
    in.recv.nonce = UINT64_MAX;
    EXPECT_EQ(noise_cipher_encrypt(&in.send, out, sizeof out, out, 4), -1);
    EXPECT_EQ(noise_transport_decrypt(&in.recv, out, sizeof out, good.data(), good.size()), -1);
    in.send.nonce = UINT64_MAX - 1;
    EXPECT_EQ(noise_cipher_encrypt(&in.send, out, sizeof out, out, 4), 20);
    EXPECT_EQ(noise_cipher_encrypt(&in.send, out, sizeof out, out, 4), -1);
}

TEST(NoiseChannel, SendLimitAndFrameSize) {
    Fixture f;
    noise_state ns;
    noise_init(&ns, f.s_pub);
    ws_conn ws;
    std::memset(&ws, 0, sizeof ws);
    ws.sock = -1;
    ws.tx_cap = 65568 + 1024;
    ws.tx_buf = static_cast<uint8_t *>(std::malloc(ws.tx_cap));
    // Nothing may be sent before the handshake.
    uint8_t small[4] = {1, 2, 3, 4};
    EXPECT_EQ(noise_send(&ns, &ws, small, sizeof small), -1);
    ASSERT_EQ(noise_send_message1(&ns, &ws), 0);
    ASSERT_EQ(ws.tx_len, 38u);  // 6-byte header, 32-byte key
    uint8_t m1[32];
    const uint8_t mask[4] = {ws.tx_buf[2], ws.tx_buf[3], ws.tx_buf[4], ws.tx_buf[5]};
    for (int i = 0; i < 32; i++) m1[i] = ws.tx_buf[6 + i] ^ mask[i & 3];
    const bytes m2 = respond(m1, {}, f.s_priv);
    uint8_t out[64];
    EXPECT_EQ(noise_receive(&ns, m2.data(), m2.size(), out, sizeof out), 0);
    EXPECT_EQ(ns.transport_ready, 1u);
    ws.tx_len = 0;
    std::vector<uint8_t> big(NOISE_MAX_PLAINTEXT + 1, 'x');
    EXPECT_EQ(noise_send(&ns, &ws, big.data(), big.size()), -1);
    EXPECT_EQ(ns.send.nonce, 0u);
    EXPECT_EQ(noise_send(&ns, &ws, big.data(), NOISE_MAX_PLAINTEXT), 0);
    EXPECT_EQ(ws.tx_len, 14u + NOISE_MAX_CIPHERTEXT);
    EXPECT_EQ(ws.tx_buf[1], 0x80 | 127);
    noise_wipe(&ns);
    const noise_state zero{};
    EXPECT_EQ(std::memcmp(&ns, &zero, sizeof ns), 0);
    std::free(ws.tx_buf);
}

TEST(NoiseHmac, MatchesRfcConstructionForLongKeys) {
    // A key longer than the block is hashed first; the same key given pre-hashed agrees.
    uint8_t key[200];
    for (int i = 0; i < 200; i++) key[i] = static_cast<uint8_t>(i);
    uint8_t hashed[64];
    crypto_generichash_blake2b(hashed, 64, key, sizeof key, nullptr, 0);
    uint8_t a[64], b[64];
    hmac_blake2b(a, key, sizeof key, reinterpret_cast<const uint8_t *>("data"), 4);
    hmac_blake2b(b, hashed, 64, reinterpret_cast<const uint8_t *>("data"), 4);
    EXPECT_EQ(std::memcmp(a, b, 64), 0);
    // And it is not keyed BLAKE2b.
    crypto_generichash_blake2b(b, 64, reinterpret_cast<const uint8_t *>("data"), 4, hashed, 64);
    EXPECT_NE(std::memcmp(a, b, 64), 0);
}

}  // namespace
