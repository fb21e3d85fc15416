// The WebSocket frame parser on arbitrary server bytes, fed in two pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "bridge/wire/ws.h"

static void on_frame(uint8_t, const uint8_t *payload, size_t len, void *user) {
    // Touch the whole payload so that an out-of-range span is caught.
    size_t *sum = static_cast<size_t *>(user);
    for (size_t i = 0; i < len; i++) *sum += payload[i];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ws_conn ws;
    std::memset(&ws, 0, sizeof ws);
    ws.sock = -1;
    ws.rx_cap = 1024;  // small, so that the capacity limit is reached often
    ws.rx_buf = static_cast<uint8_t *>(std::malloc(ws.rx_cap));
    ws.tx_cap = ws.rx_cap + 1024;
    ws.tx_buf = static_cast<uint8_t *>(std::malloc(ws.tx_cap));
    size_t sum = 0;
    const size_t first = size / 2;
    for (const auto &[at, n] : {std::pair<size_t, size_t>{0, first}, {first, size - first}}) {
        if (ws.closed) break;
        const size_t take = n < ws.rx_cap - ws.rx_len ? n : ws.rx_cap - ws.rx_len;
        std::memcpy(ws.rx_buf + ws.rx_len, data + at, take);
        ws.rx_len += take;
        if (ws_parse_frames(&ws, on_frame, &sum) != 0) break;
        if (ws.rx_len > ws.rx_cap || ws.tx_len > ws.tx_cap) __builtin_trap();
    }
    ws.sock = -1;
    ws_close(&ws);
    return 0;
}
