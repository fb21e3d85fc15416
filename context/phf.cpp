#include "context/phf.h"

#include "src/siphash.h"

namespace quellmoth::context {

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

PhfHashes phf_hash(uint64_t key, std::string_view text) {
    const Hash128 h = siphash13_128(0, key, text.data(), text.size());
    return {static_cast<uint32_t>(h.h1 >> 32), static_cast<uint32_t>(h.h1),
            static_cast<uint32_t>(h.h2)};
}

}  // namespace quellmoth::context
