#include "base/siphash.h"

namespace quellmoth {

namespace {

struct SipState {
    uint64_t v0, v1, v2, v3;

    static SipState keyed(uint64_t k0, uint64_t k1) {
        return {k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                k1 ^ 0x7465646279746573ULL};
    }

    static uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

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

    void rounds(int n) {
        for (int i = 0; i < n; ++i) round();
    }

    // Every 8-byte little-endian word of the input, then the last partial word with the
    // length in its top byte, each with `c` compression rounds.
    void absorb(const unsigned char *in, size_t size, int c) {
        const size_t whole = size - size % 8;
        for (size_t off = 0; off < whole; off += 8) compress(load_le(in + off, 8), c);
        compress((uint64_t(size & 0xff) << 56) | load_le(in + whole, size % 8), c);
    }

    uint64_t fold() const { return v0 ^ v1 ^ v2 ^ v3; }

  private:
    static uint64_t load_le(const unsigned char *p, size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
        return v;
    }

    void compress(uint64_t m, int c) {
        v3 ^= m;
        rounds(c);
        v0 ^= m;
    }
};

}  // namespace

uint64_t siphash(int c, int d, uint64_t k0, uint64_t k1, const uint8_t *data, size_t size) {
    SipState s = SipState::keyed(k0, k1);
    s.absorb(data, size, c);
    s.v2 ^= 0xff;
    s.rounds(d);
    return s.fold();
}

Hash128 siphash13_128(uint64_t k0, uint64_t k1, const void *data, size_t size) {
    SipState s = SipState::keyed(k0, k1);
    s.v1 ^= 0xee;
    s.absorb(static_cast<const unsigned char *>(data), size, 1);
    s.v2 ^= 0xee;
    s.rounds(3);
    const uint64_t h1 = s.fold();
    s.v1 ^= 0xdd;
    s.rounds(3);
    return {h1, s.fold()};
}

}  // namespace quellmoth
