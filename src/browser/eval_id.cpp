#include "browser/eval_id.h"

#include <sys/random.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace quellmoth::browser {

namespace {

inline uint64_t rotl(uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

inline void sip_round(uint64_t &v0, uint64_t &v1, uint64_t &v2, uint64_t &v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}

std::atomic<uint64_t> eval_sequence{0};
std::once_flag eval_keys_once;
uint64_t eval_keys[2];

void draw_eval_keys() {
    uint8_t bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
        // EINTR only: getrandom without GRND_NONBLOCK waits for the pool and does not fail.
    }
    std::memcpy(eval_keys, bytes, sizeof bytes);
}

}  // namespace

uint64_t siphash(int c, int d, uint64_t k0, uint64_t k1, const uint8_t *data, size_t size) {
    uint64_t v0 = 0x736f6d6570736575ULL ^ k0;
    uint64_t v1 = 0x646f72616e646f6dULL ^ k1;
    uint64_t v2 = 0x6c7967656e657261ULL ^ k0;
    uint64_t v3 = 0x7465646279746573ULL ^ k1;
    const size_t whole = size - size % 8;
    for (size_t off = 0; off < whole; off += 8) {
        uint64_t m = 0;
        for (int i = 0; i < 8; ++i) m |= static_cast<uint64_t>(data[off + i]) << (8 * i);
        v3 ^= m;
        for (int r = 0; r < c; ++r) sip_round(v0, v1, v2, v3);
        v0 ^= m;
    }
    uint64_t last = static_cast<uint64_t>(size & 0xff) << 56;
    for (size_t i = 0; i < size % 8; ++i) last |= static_cast<uint64_t>(data[whole + i]) << (8 * i);
    v3 ^= last;
    for (int r = 0; r < c; ++r) sip_round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    for (int r = 0; r < d; ++r) sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

std::string format_eval_id(uint64_t k0, uint64_t k1, uint64_t n) {
    uint8_t le[8];
    for (int i = 0; i < 8; ++i) le[i] = static_cast<uint8_t>(n >> (8 * i));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%llx",
                  static_cast<unsigned long long>(siphash(1, 3, k0, k1, le, sizeof le)),
                  static_cast<unsigned long long>(n));
    return buf;
}

std::string next_eval_id() {
    const uint64_t n = eval_sequence.fetch_add(1);
    std::call_once(eval_keys_once, draw_eval_keys);
    return format_eval_id(eval_keys[0], eval_keys[1], n);
}

}  // namespace quellmoth::browser
