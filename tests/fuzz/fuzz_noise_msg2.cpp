// The responder's message 2 as the initiator reads it: arbitrary bytes must fail cleanly and
// leave the handshake as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bridge/wire/noise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const uint8_t e_priv[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    noise_handshake hs;
    // Odd sizes pin the first 32 bytes as the server key, so both paths are covered.
    noise_handshake_init(&hs, size % 2 && size >= 32 ? data : nullptr);
    uint8_t m1[32];
    if (noise_write_message1_from(&hs, e_priv, m1, sizeof m1) != 32) __builtin_trap();
    noise_handshake before;
    std::memcpy(&before, &hs, sizeof hs);
    uint8_t payload[64];
    const long n = noise_read_message2(&hs, data, size, payload, sizeof payload);
    if (n < 0 && std::memcmp(&before, &hs, sizeof hs) != 0) __builtin_trap();
    if (n > 64) __builtin_trap();
    if (n >= 0) {
        noise_cipher send, recv;
        uint8_t out[256];
        noise_split(&hs, &send, &recv);
        noise_transport_decrypt(&recv, out, sizeof out, data, size < 256 ? size : 256);
    }
    return 0;
}
