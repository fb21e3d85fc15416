#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quellmoth::context {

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
