#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quellmoth::context {

// SipHash-1-3 with 128-bit output, keyed with (k0, k1).
struct Hash128 {
    uint64_t h1;
    uint64_t h2;
};
Hash128 siphash13_128(uint64_t k0, uint64_t k1, const void *data, size_t size);

// The hashes of one key under the table's hash key, split the way the index uses them.
struct PhfHashes {
    uint32_t g;
    uint32_t f1;
    uint32_t f2;
};
PhfHashes phf_hash(uint64_t key, std::string_view text);

// The slot of a key: (d2 + f1 * d1 + f2) mod 2^32, mod the table size.
inline uint32_t phf_slot(const PhfHashes &h, uint32_t d1, uint32_t d2, uint32_t table_size) {
    return (d2 + h.f1 * d1 + h.f2) % table_size;
}

// One displacement pair per this many keys, rounded up.
constexpr uint32_t kPhfKeysPerPair = 5;

}  // namespace quellmoth::context
