#include "context/phf.h"

#include <cstring>

namespace quellmoth::context {
namespace {

inline uint64_t rotl(uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

struct SipState {
    uint64_t v0, v1, v2, v3;
    void round() {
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
    void compress(uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

uint64_t load_le(const unsigned char *p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

}  // namespace

Hash128 siphash13_128(uint64_t k0, uint64_t k1, const void *data, size_t size) {
    const auto *in = static_cast<const unsigned char *>(data);
    SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
               k1 ^ 0x7465646279746573ULL};
    s.v1 ^= 0xee;
    const size_t whole = size - size % 8;
    for (size_t i = 0; i < whole; i += 8) s.compress(load_le(in + i, 8));
    const uint64_t last = (uint64_t(size & 0xff) << 56) | load_le(in + whole, size % 8);
    s.compress(last);
    s.v2 ^= 0xee;
    for (int i = 0; i < 3; ++i) s.round();
    const uint64_t h1 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    s.v1 ^= 0xdd;
    for (int i = 0; i < 3; ++i) s.round();
    const uint64_t h2 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return {h1, h2};
}

PhfHashes phf_hash(uint64_t key, std::string_view text) {
    const Hash128 h = siphash13_128(0, key, text.data(), text.size());
    return {static_cast<uint32_t>(h.h1 >> 32), static_cast<uint32_t>(h.h1),
            static_cast<uint32_t>(h.h2)};
}

}  // namespace quellmoth::context
