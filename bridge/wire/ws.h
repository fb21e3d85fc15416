#pragma once
// The WebSocket client (RFC 6455) over one non-blocking TCP socket: the upgrade, server frames
// parsed in place in one receive buffer, masked client frames queued in a growing transmit
// buffer, the answers to ping and close, and a liveness timer.

#include <cstddef>
#include <cstdint>

constexpr size_t WS_MAX_PAYLOAD = 8388594;  // 8 MiB less the largest header
constexpr size_t WS_TX_MAX = 8388608;       // the transmit buffer never grows past this
constexpr size_t WS_MAX_REQUEST = 1023;     // upgrade request text
constexpr size_t WS_MAX_RESPONSE = 4095;    // upgrade response head

enum {
    WS_OP_TEXT = 1,
    WS_OP_BINARY = 2,
    WS_OP_CLOSE = 8,
    WS_OP_PING = 9,
    WS_OP_PONG = 10,
};

struct ws_conn {
    int sock;            // -1 when there is none
    int32_t closed;      // the connection must not be used any more
    int32_t close_sent;  // a CLOSE of ours (or the echo of the server's) has been dealt with
    int32_t too_big;     // a server frame larger than rx_cap arrived: nothing more is read
    uint8_t *rx_buf;
    size_t rx_len;
    size_t rx_cap;    // fixed at connect
    uint8_t *tx_buf;  // complete client frames waiting to be sent
    size_t tx_len;
    size_t tx_cap;        // rx_cap + 1,024 at connect, grows to WS_TX_MAX
    uint64_t tx_written;  // bytes of the transmit buffer written to the socket so far
    uint16_t close_code;  // status of the server's CLOSE, 0 when none was given
    int32_t close_received;
    char close_reason[128];
    int64_t last_rx_ms;
    int64_t last_ping_ms;  // 0: none queued yet
    // Delivery marks: a ping whose payload is a stream position, answered by the server once
    // its WebSocket has read every byte before it.
    uint64_t mark_asked;     // position of the newest mark queued, 0 when none
    int64_t mark_first_ms;   // when the connection's first mark was queued
    uint64_t mark_answered;  // the highest position the server answered
    char error[160];
};

// Called for every complete data frame (any opcode but close, ping and pong). The payload
// lies in rx_buf and is valid only during the call.
typedef void (*ws_frame_cb)(uint8_t opcode, const uint8_t *payload, size_t len, void *user);

// 0 connected and upgraded; -1 with the text in ws->error and nothing left open.
int ws_connect(ws_conn *ws, const char *host, uint16_t port, const char *path, size_t rx_cap,
               int timeout_ms);
// Reads what the socket holds and delivers complete frames. 0, or -1 when the connection
// ended or failed (closed set, text in error). A frame larger than the receive buffer fails
// with too_big set and closed left clear: frames may still be queued, then ws_close_with.
int ws_receive(ws_conn *ws, ws_frame_cb cb, void *user);
// Delivers the complete frames already buffered. 0, or -1 on a protocol error.
int ws_parse_frames(ws_conn *ws, ws_frame_cb cb, void *user);
// 0 when a frame of that payload fits the transmit buffer now (flushing or growing it).
int ws_reserve_tx(ws_conn *ws, size_t payload_len);
// Queues one masked frame with FIN set. 0 queued; -1 closed or no room.
int ws_queue_frame(ws_conn *ws, uint8_t opcode, const uint8_t *payload, size_t len);
// Queues a delivery mark for everything queued so far (a ping carrying its stream position)
// unless nothing was queued since the last one; several may be in flight. 0, or -1 refused.
int ws_ask_mark(ws_conn *ws);
// Queues our CLOSE with a status code and a reason (cut to 123 bytes) and sets closed; the
// caller flushes it. -1 when a CLOSE was already sent or the connection is closed.
int ws_close_with(ws_conn *ws, uint16_t code, const char *reason);
// Sends queued bytes until done or the socket would block. 0, or -1 on a send error.
int ws_flush(ws_conn *ws);
// 1 when the connection is declared dead (closed set); may queue one ping; else 0.
int ws_check_liveness(ws_conn *ws, int64_t ping_after_ms, int64_t dead_after_ms);
// Closes the socket, frees both buffers, sets closed.
void ws_close(ws_conn *ws);
// A cleared record with no socket, as before a connect.
void ws_init(ws_conn *ws);

// What the rest of the agent reads of a connection.
inline bool ws_is_closed(const ws_conn *ws) {
    return ws->closed != 0;
}
// The socket, or -1 when there is none.
inline int ws_socket(const ws_conn *ws) {
    return ws->sock;
}
// Bytes queued and not yet written to the socket.
inline size_t ws_tx_queued(const ws_conn *ws) {
    return ws->tx_len;
}
// Bytes written to the socket since the connect.
inline uint64_t ws_tx_written(const ws_conn *ws) {
    return ws->tx_written;
}
// The text of the failure that closed the connection; "" when none.
inline const char *ws_error(const ws_conn *ws) {
    return ws->error;
}
// True when the server sent a CLOSE; its status (0 when none was given) and reason.
inline bool ws_server_closed(const ws_conn *ws, uint16_t *code, const char **reason) {
    if (!ws->close_received) return false;
    *code = ws->close_code;
    *reason = ws->close_reason;
    return true;
}
void ws_set_error(ws_conn *ws, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
