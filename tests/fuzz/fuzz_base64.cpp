// base64 decoding of arbitrary text into buffers of every small size, and the round trip.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/base/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *text = reinterpret_cast<const char *>(data);
    std::vector<uint8_t> full(size);
    const size_t n = b64_decode(text, size, full.data(), full.size());
    for (size_t cap = 0; cap < 8 && cap <= size; cap++) {
        std::vector<uint8_t> small(cap);
        const size_t m = b64_decode(text, size, small.data(), cap);
        if (m > cap) __builtin_trap();
    }
    std::vector<char> enc(b64_encoded_cap(size));
    const size_t e = b64_encode(data, size, enc.data(), enc.size());
    std::vector<uint8_t> back(size);
    if (b64_decode(enc.data(), e, back.data(), back.size()) != size ||
        (size && std::memcmp(back.data(), data, size) != 0)) {
        __builtin_trap();
    }
    (void)n;
    return 0;
}
