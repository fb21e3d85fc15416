#include "bridge/wire/ws.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/base64.h"
#include "bridge/base/log_text.h"
#include "bridge/base/net.h"
#include "bridge/base/random.h"
#include "bridge/base/stop.h"

void ws_set_error(ws_conn *ws, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(ws->error, sizeof ws->error, fmt, ap);
    va_end(ap);
}

void ws_close(ws_conn *ws) {
    socket_close(ws->sock);
    ws->sock = -1;
    std::free(ws->rx_buf);
    std::free(ws->tx_buf);
    ws->rx_buf = nullptr;
    ws->tx_buf = nullptr;
    ws->rx_len = ws->rx_cap = 0;
    ws->tx_len = ws->tx_cap = 0;
    ws->closed = 1;
}

static int wait_for(int sock, short events, int timeout_ms) {
    struct pollfd pfd = {sock, events, 0};
    return stop_poll_one(&pfd, timeout_ms);
}

static int ws_fail(ws_conn *ws) {
    ws_close(ws);
    return -1;
}

void ws_init(ws_conn *ws) {
    std::memset(ws, 0, sizeof *ws);
    ws->sock = -1;
}

int ws_connect(ws_conn *ws, const char *host, uint16_t port, const char *path, size_t rx_cap,
               int timeout_ms) {
    ws_init(ws);
    ws->rx_buf = static_cast<uint8_t *>(std::malloc(rx_cap));
    ws->tx_buf = static_cast<uint8_t *>(std::malloc(rx_cap + 1024));
    if (!ws->rx_buf || !ws->tx_buf) {
        ws_set_error(ws, "out of memory");
        return ws_fail(ws);
    }
    ws->rx_cap = rx_cap;
    ws->tx_cap = rx_cap + 1024;
    ws->sock = tcp_connect(host, port, timeout_ms, ws->error, sizeof ws->error);
    if (ws->sock < 0) return ws_fail(ws);

    uint8_t nonce[16];
    char key[32];
    if (random_bytes(nonce, sizeof nonce) != 0 ||
        b64_encode(nonce, sizeof nonce, key, sizeof key) != 24) {
        ws_set_error(ws, "send Upgrade request failed (errno %d)", EIO);
        return ws_fail(ws);
    }
    char req[WS_MAX_REQUEST + 1];
    const int n = std::snprintf(req, sizeof req,
                                "GET %s HTTP/1.1\r\nHost: %s:%u\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                                "Sec-WebSocket-Version: 13\r\n\r\n",
                                path, host, static_cast<unsigned>(port), key);
    if (n < 0 || static_cast<size_t>(n) > WS_MAX_REQUEST) {
        ws_set_error(ws, "request too large");
        return ws_fail(ws);
    }
    const int serr = net_send_all(ws->sock, req, static_cast<size_t>(n), now_ms() + 5000);
    if (serr != 0) {
        ws_set_error(ws, "send Upgrade request failed (errno %d)", serr);
        return ws_fail(ws);
    }

    char resp[WS_MAX_RESPONSE + 1];
    size_t have = 0;
    const char *head_end = nullptr;
    while (!head_end) {
        if (have >= WS_MAX_RESPONSE) {
            ws_set_error(ws, "no Upgrade response (server hung up or timed out)");
            return ws_fail(ws);
        }
        if (wait_for(ws->sock, POLLIN, timeout_ms) <= 0) {
            ws_set_error(ws, "no Upgrade response (server hung up or timed out)");
            return ws_fail(ws);
        }
        const ssize_t r = recv(ws->sock, resp + have, WS_MAX_RESPONSE - have, 0);
        if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (r <= 0) {
            ws_set_error(ws, "no Upgrade response (server hung up or timed out)");
            return ws_fail(ws);
        }
        have += static_cast<size_t>(r);
        resp[have] = '\0';
        if (have > 3) head_end = static_cast<const char *>(memmem(resp, have, "\r\n\r\n", 4));
    }
    if (have < 12 || (std::memcmp(resp, "HTTP/1.1 101", 12) != 0 &&
                      std::memcmp(resp, "HTTP/1.0 101", 12) != 0)) {
        const char *eol = static_cast<const char *>(memmem(resp, have, "\r\n", 2));
        size_t line = eol ? static_cast<size_t>(eol - resp) : have;
        // The status line is the server's text: escaped before it can reach the terminal.
        char shown[sizeof ws->error];
        size_t at = 0;
        log_escape_append(shown, sizeof shown, &at, reinterpret_cast<const uint8_t *>(resp), line);
        ws_set_error(ws, "WS upgrade rejected: %s", shown);
        return ws_fail(ws);
    }
    const size_t body_at = static_cast<size_t>(head_end - resp) + 4;
    const size_t extra = have - body_at;
    if (extra > ws->rx_cap) {
        ws_set_error(ws, "first frame too large");
        return ws_fail(ws);
    }
    std::memcpy(ws->rx_buf, resp + body_at, extra);
    ws->rx_len = extra;
    ws->last_rx_ms = now_ms();
    return 0;
}

int ws_flush(ws_conn *ws) {
    size_t sent = 0;
    while (sent < ws->tx_len) {
        const ssize_t n =
            send(ws->sock, ws->tx_buf + sent, ws->tx_len - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            ws->tx_written += static_cast<uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        const int e = n < 0 ? errno : EPIPE;
        std::memmove(ws->tx_buf, ws->tx_buf + sent, ws->tx_len - sent);
        ws->tx_len -= sent;
        ws_set_error(ws, "send() failed (errno %d)", e);
        return -1;
    }
    std::memmove(ws->tx_buf, ws->tx_buf + sent, ws->tx_len - sent);
    ws->tx_len -= sent;
    return 0;
}

// Makes room for `need` more bytes of frames whose payload is `payload_len`: flush first,
// then grow by doubling (straight to the maximum once past 4 MiB).
static int make_room(ws_conn *ws, size_t payload_len, size_t need) {
    if (ws->closed || payload_len > WS_MAX_PAYLOAD || !ws->tx_buf) return -1;
    if (ws->tx_cap - ws->tx_len >= need) return 0;
    if (ws_flush(ws) != 0) return -1;
    if (ws->tx_cap - ws->tx_len >= payload_len + 14) {
        return ws->tx_cap - ws->tx_len >= need ? 0 : -1;
    }
    if (ws->tx_len + payload_len > WS_MAX_PAYLOAD) return -1;
    size_t cap = ws->tx_cap;
    const size_t want = ws->tx_len + payload_len + 14;
    while (cap < want) {
        if (cap > 4194304) {
            cap = WS_TX_MAX;
            break;
        }
        cap *= 2;
    }
    if (cap > WS_TX_MAX) cap = WS_TX_MAX;
    if (cap < want) return -1;
    uint8_t *grown = static_cast<uint8_t *>(std::realloc(ws->tx_buf, cap));
    if (!grown) return -1;
    ws->tx_buf = grown;
    ws->tx_cap = cap;
    return 0;
}

int ws_reserve_tx(ws_conn *ws, size_t payload_len) {
    if (payload_len > WS_MAX_PAYLOAD) return -1;
    return make_room(ws, payload_len, payload_len + 14);
}

static size_t header_size(size_t len) {
    return len <= 125 ? 6 : len <= 65535 ? 8 : 14;
}

static void mask_copy(uint8_t *dst, const uint8_t *src, size_t len, const uint8_t mask[4]) {
    uint64_t m8;
    uint8_t m[8] = {mask[0], mask[1], mask[2], mask[3], mask[0], mask[1], mask[2], mask[3]};
    std::memcpy(&m8, m, 8);
    size_t i = 0;
    for (; len - i >= 8; i += 8) {
        uint64_t w;
        std::memcpy(&w, src + i, 8);
        w ^= m8;
        std::memcpy(dst + i, &w, 8);
    }
    for (; i < len; i++) dst[i] = src[i] ^ mask[i & 3];
}

int ws_queue_frame(ws_conn *ws, uint8_t opcode, const uint8_t *payload, size_t len) {
    if (ws->closed || len > WS_MAX_PAYLOAD) return -1;
    const size_t hdr = header_size(len);
    if (make_room(ws, len, hdr + len) != 0) return -1;
    uint8_t mask[4];
    if (random_bytes(mask, sizeof mask) != 0) return -1;
    uint8_t *f = ws->tx_buf + ws->tx_len;
    f[0] = static_cast<uint8_t>(0x80 | (opcode & 0x0F));
    size_t at;
    if (len <= 125) {
        f[1] = static_cast<uint8_t>(0x80 | len);
        at = 2;
    } else if (len <= 65535) {
        f[1] = 0x80 | 126;
        f[2] = static_cast<uint8_t>(len >> 8);
        f[3] = static_cast<uint8_t>(len);
        at = 4;
    } else {
        f[1] = 0x80 | 127;
        for (int i = 0; i < 8; i++) f[2 + i] = static_cast<uint8_t>(uint64_t{len} >> (56 - 8 * i));
        at = 10;
    }
    std::memcpy(f + at, mask, 4);
    if (len) mask_copy(f + at + 4, payload, len, mask);
    ws->tx_len += hdr + len;
    return 0;
}

static void drop_front(ws_conn *ws, size_t n) {
    std::memmove(ws->rx_buf, ws->rx_buf + n, ws->rx_len - n);
    ws->rx_len -= n;
}

static int protocol_error(ws_conn *ws, const char *text) {
    ws_set_error(ws, "%s", text);
    ws->closed = 1;
    return -1;
}

// A message that can never fit the receive buffer: nothing more is read or delivered, but the
// connection stays open for the caller to say why before it closes (ws_close_with).
static int refuse_too_big(ws_conn *ws) {
    ws_set_error(ws, "WS frame exceeds rx capacity (%zu bytes)", ws->rx_cap);
    ws->too_big = 1;
    return -1;
}

int ws_parse_frames(ws_conn *ws, ws_frame_cb cb, void *user) {
    if (ws->too_big) return -1;
    while (ws->rx_len >= 2) {
        const uint8_t *b = ws->rx_buf;
        if (b[1] & 0x80) return protocol_error(ws, "WS protocol error (masked server frame)");
        size_t hdr = 2;
        uint64_t len = b[1] & 0x7F;
        if (len == 126) {
            if (ws->rx_len < 4) break;
            len = (uint64_t{b[2]} << 8) | b[3];
            hdr = 4;
        } else if (len == 127) {
            if (ws->rx_len < 10) break;
            len = 0;
            for (int i = 0; i < 8; i++) len = (len << 8) | b[2 + i];
            hdr = 10;
        }
        // A declared length that cannot fit the buffer can never complete; refuse it now,
        // before it enters any size arithmetic.
        if (len > ws->rx_cap - hdr) return refuse_too_big(ws);
        const size_t total = hdr + static_cast<size_t>(len);
        if (ws->rx_len < total) break;
        const uint8_t opcode = b[0] & 0x0F;
        if (!(b[0] & 0x80) || opcode == 0) {
            return protocol_error(ws, "fragmented WS frames not supported");
        }
        const uint8_t *payload = b + hdr;
        const size_t plen = static_cast<size_t>(len);
        if (opcode == WS_OP_PING) {
            if (!ws->closed) ws_queue_frame(ws, WS_OP_PONG, payload, plen);
        } else if (opcode == WS_OP_PONG && plen == 8) {
            // The answer to a delivery mark: the server has read everything before it.
            uint64_t pos = 0;
            for (int i = 0; i < 8; i++) pos = (pos << 8) | payload[i];
            if (pos > ws->mark_answered && pos <= ws->tx_written) ws->mark_answered = pos;
        } else if (opcode == WS_OP_PONG) {
            // nothing to do: any received byte already counts as liveness
        } else if (opcode == WS_OP_CLOSE) {
            ws->close_received = 1;
            if (plen >= 2) {
                ws->close_code = static_cast<uint16_t>((payload[0] << 8) | payload[1]);
                size_t r = plen - 2;
                if (r > sizeof ws->close_reason - 1) r = sizeof ws->close_reason - 1;
                std::memcpy(ws->close_reason, payload + 2, r);
                ws->close_reason[r] = '\0';
            }
            if (!ws->close_sent && !ws->closed) ws_queue_frame(ws, WS_OP_CLOSE, payload, plen);
            ws->close_sent = 1;
            ws->closed = 1;
            drop_front(ws, total);
            return 0;
        } else if (cb) {
            cb(opcode, payload, plen, user);
        }
        drop_front(ws, total);
    }
    if (ws->rx_len == ws->rx_cap) return refuse_too_big(ws);
    return 0;
}

int ws_receive(ws_conn *ws, ws_frame_cb cb, void *user) {
    if (ws_parse_frames(ws, cb, user) != 0) return -1;
    if (ws->closed) return 0;
    bool eof = false;
    while (ws->rx_len < ws->rx_cap) {
        const ssize_t n =
            recv(ws->sock, ws->rx_buf + ws->rx_len, ws->rx_cap - ws->rx_len, MSG_DONTWAIT);
        if (n > 0) {
            ws->rx_len += static_cast<size_t>(n);
            ws->last_rx_ms = now_ms();
            continue;
        }
        if (n == 0) {
            eof = true;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        const int err = errno;
        // What arrived before a reset still counts (the answers to delivery marks among it).
        if (ws_parse_frames(ws, cb, user) == 0 && ws->error[0] == '\0')
            ws_set_error(ws, "recv() failed (errno %d)", err);
        ws->closed = 1;
        return -1;
    }
    if (eof) {
        const int r = ws_parse_frames(ws, cb, user);
        static_cast<void>(r);
        if (ws->error[0] == '\0') {
            ws_set_error(ws, "%s",
                         ws->close_received ? "peer closed connection"
                                            : "TCP EOF (peer closed without WS CLOSE)");
        }
        ws->closed = 1;
        return -1;
    }
    return ws_parse_frames(ws, cb, user);
}

int ws_ask_mark(ws_conn *ws) {
    const uint64_t pos = ws->tx_written + ws->tx_len;
    if (pos <= ws->mark_asked) return 0;
    uint8_t payload[8];
    for (int i = 0; i < 8; i++) payload[i] = static_cast<uint8_t>(pos >> (56 - 8 * i));
    if (ws_queue_frame(ws, WS_OP_PING, payload, sizeof payload) != 0) return -1;
    // The mark itself is queued after `pos`: a later mark covers new frames only.
    ws->mark_asked = ws->tx_written + ws->tx_len;
    if (ws->mark_first_ms == 0) ws->mark_first_ms = now_ms();
    return 0;
}

int ws_close_with(ws_conn *ws, uint16_t code, const char *reason) {
    if (ws->closed || ws->close_sent) {
        ws->closed = 1;
        return -1;
    }
    uint8_t payload[125];
    payload[0] = static_cast<uint8_t>(code >> 8);
    payload[1] = static_cast<uint8_t>(code & 0xFF);
    size_t n = std::strlen(reason);
    if (n > sizeof payload - 2) n = sizeof payload - 2;
    std::memcpy(payload + 2, reason, n);
    const int r = ws_queue_frame(ws, WS_OP_CLOSE, payload, n + 2);
    ws->close_sent = 1;
    ws->closed = 1;
    return r;
}

int ws_check_liveness(ws_conn *ws, int64_t ping_after_ms, int64_t dead_after_ms) {
    if (ws->closed || ws->last_rx_ms == 0) return 0;
    const int64_t silent = now_ms() - ws->last_rx_ms;
    if (silent >= dead_after_ms) {
        ws_set_error(ws, "no data for %llds — connection presumed dead (half-open?)",
                     static_cast<long long>(silent / 1000));
        ws->closed = 1;
        return 1;
    }
    if (silent >= ping_after_ms && ws->last_ping_ms <= ws->last_rx_ms) {
        if (ws_queue_frame(ws, WS_OP_PING, nullptr, 0) == 0) ws->last_ping_ms = now_ms();
    }
    return 0;
}
