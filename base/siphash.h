// SipHash, for the asset table's perfect hash (SipHash-1-3-128) and the browser's evaluation
// request ids (SipHash-1-3, 64 bits).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quellmoth {

// SipHash with c compression and d finalisation rounds over data, under the key (k0, k1).
uint64_t siphash(int c, int d, uint64_t k0, uint64_t k1, const uint8_t *data, size_t size);

// SipHash-1-3 with 128-bit output, keyed with (k0, k1).
struct Hash128 {
    uint64_t h1;
    uint64_t h2;
};
Hash128 siphash13_128(uint64_t k0, uint64_t k1, const void *data, size_t size);

}  // namespace quellmoth
