#include "context/phf.h"

#include "base/siphash.h"

namespace quellmoth::context {

PhfHashes phf_hash(uint64_t key, std::string_view text) {
    const Hash128 h = siphash13_128(0, key, text.data(), text.size());
    return {static_cast<uint32_t>(h.h1 >> 32), static_cast<uint32_t>(h.h1),
            static_cast<uint32_t>(h.h2)};
}

}  // namespace quellmoth::context
