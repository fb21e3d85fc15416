// Noise channel figures: full NX handshakes per second (initiator and responder) and
// transport encrypt/decrypt throughput for 64 KiB messages beside libsodium's raw
// ChaCha20-Poly1305. Target: the transport within 80% of the raw AEAD.
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bridge/wire/noise.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t) {
    return std::chrono::duration<double>(clock_type::now() - t).count();
}

// A responder for the benchmark, from libsodium and the symmetric helpers.
struct responder {
    uint8_t s_priv[32], s_pub[32];
    responder() {
        randombytes_buf(s_priv, 32);
        crypto_scalarmult_base(s_pub, s_priv);
    }
    size_t message2(const uint8_t m1[32], uint8_t out[96]) const {
        noise_handshake r;
        noise_handshake_init(&r, nullptr);
        noise_mix_hash(&r, m1, 32);
        noise_mix_hash(&r, nullptr, 0);
        uint8_t e_priv[32], dh[32];
        randombytes_buf(e_priv, 32);
        crypto_scalarmult_base(out, e_priv);
        noise_mix_hash(&r, out, 32);
        if (crypto_scalarmult(dh, e_priv, m1) != 0) return 0;
        noise_mix_key(&r, dh, 32);
        auto seal = [&](uint8_t *dst, const uint8_t *p, size_t n) {
            uint8_t nonce[12] = {0};
            for (int i = 0; i < 8; i++)
                nonce[4 + i] = static_cast<uint8_t>(r.cipher.nonce >> (8 * i));
            unsigned long long clen;
            crypto_aead_chacha20poly1305_ietf_encrypt(dst, &clen, p, n, r.h, 64, nullptr, nonce,
                                                      r.cipher.key);
            r.cipher.nonce++;
            noise_mix_hash(&r, dst, clen);
        };
        seal(out + 32, s_pub, 32);
        if (crypto_scalarmult(dh, s_priv, m1) != 0) return 0;
        noise_mix_key(&r, dh, 32);
        seal(out + 80, nullptr, 0);
        return 96;
    }
};

}  // namespace

int main() {
    if (sodium_init() < 0) return 1;
    responder resp;
    const int handshakes = 2000;
    auto t0 = clock_type::now();
    for (int i = 0; i < handshakes; i++) {
        noise_handshake hs;
        noise_handshake_init(&hs, resp.s_pub);
        uint8_t m1[32], m2[96], payload[64];
        noise_write_message1(&hs, m1, sizeof m1);
        resp.message2(m1, m2);
        if (noise_read_message2(&hs, m2, sizeof m2, payload, sizeof payload) != 0) {
            std::fprintf(stderr, "handshake failed\n");
            return 1;
        }
        noise_cipher a, b;
        noise_split(&hs, &a, &b);
    }
    std::printf("noise handshake (both sides): %.0f per second\n", handshakes / seconds_since(t0));

    const size_t len = 65536;
    const int rounds = 4000;
    std::vector<uint8_t> plain(len, 0x5a), ct(len + 16), back(len);
    noise_cipher enc{}, dec{};
    randombytes_buf(enc.key, 32);
    std::memcpy(dec.key, enc.key, 32);
    enc.has_key = dec.has_key = 1;
    t0 = clock_type::now();
    for (int i = 0; i < rounds; i++)
        noise_cipher_encrypt(&enc, ct.data(), ct.size(), plain.data(), len);
    const double enc_mbs = rounds * (len / 1e6) / seconds_since(t0);
    // Decrypt needs the matching ciphertext per counter: encrypt once per round beside it.
    noise_cipher enc2 = dec;
    double dec_time = 0;
    for (int i = 0; i < rounds; i++) {
        noise_cipher_encrypt(&enc2, ct.data(), ct.size(), plain.data(), len);
        const auto t = clock_type::now();
        if (noise_transport_decrypt(&dec, back.data(), back.size(), ct.data(), ct.size()) < 0) {
            std::fprintf(stderr, "decrypt failed\n");
            return 1;
        }
        dec_time += seconds_since(t);
    }
    const double dec_mbs = rounds * (len / 1e6) / dec_time;

    uint8_t key[32], nonce[12] = {0};
    randombytes_buf(key, 32);
    unsigned long long clen;
    t0 = clock_type::now();
    for (int i = 0; i < rounds; i++) {
        nonce[4] = static_cast<uint8_t>(i);
        crypto_aead_chacha20poly1305_ietf_encrypt(ct.data(), &clen, plain.data(), len, nullptr, 0,
                                                  nullptr, nonce, key);
    }
    const double raw_mbs = rounds * (len / 1e6) / seconds_since(t0);
    std::printf("transport encrypt 64 KiB: %.0f MB/s\n", enc_mbs);
    std::printf("transport decrypt 64 KiB: %.0f MB/s\n", dec_mbs);
    std::printf("raw ChaCha20-Poly1305 IETF encrypt 64 KiB: %.0f MB/s\n", raw_mbs);
    std::printf("transport / raw: encrypt %.0f%%, decrypt %.0f%% (target >= 80%%)\n",
                100 * enc_mbs / raw_mbs, 100 * dec_mbs / raw_mbs);
    return 0;
}
