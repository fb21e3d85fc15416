#include "bridge/wire/rpc.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/json.h"
#include "bridge/base/net.h"
#include "bridge/base/parse.h"

namespace {

int parse_port(const char *text, uint16_t *out) {
    if (!text || !*text || std::strlen(text) > 5) return -1;
    long v = 0;
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        v = v * 10 + (*p - '0');
    }
    if (v < 1 || v > 65535) return -1;
    *out = static_cast<uint16_t>(v);
    return 0;
}

int send_all(int sock, const uint8_t *data, size_t len) {
    while (len > 0) {
        const ssize_t n = send(sock, data, len, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

int rpc_split_address(const char *address, char host[RPC_HOST_CAP], char port[RPC_PORT_CAP]) {
    const char *colon = std::strrchr(address, ':');
    if (!colon) return 1;
    const size_t host_len = static_cast<size_t>(colon - address);
    if (host_len >= RPC_HOST_CAP) return 2;
    std::memcpy(host, address, host_len);
    host[host_len] = '\0';
    std::snprintf(port, RPC_PORT_CAP, "%s", colon + 1);
    return 0;
}

void rpc_key_to_hex(const uint8_t key[32], char out[65]) {
    for (int i = 0; i < 32; ++i) std::snprintf(out + 2 * i, 3, "%02x", key[i]);
}

void rpc_print_connect_failure(int rc, const char *address, const char *host, const char *port,
                               bool login) {
    if (rc == -1) {
        std::fprintf(stderr, "error: cannot reach %s (TCP connect failed).\n", address);
        std::fprintf(stderr, "  - Is the %s running and listening on this host:port?\n",
                     login ? "backend" : "server");
        std::fprintf(stderr, "  - Check firewall / network. Try: nc -zv %s %s\n", host, port);
        return;
    }
    std::fprintf(stderr, "error: connected to %s but Noise handshake failed.\n", address);
    if (login) {
        std::fprintf(stderr, "  - Remote isn't a Noise endpoint, or the port is wrong:\n");
        std::fprintf(stderr, "    --port must be the Noise-TCP RPC port (14100 dev, 4100 prod),\n");
        std::fprintf(stderr, "    NOT the HTTP/WS bridge port (4000 dev, 80/443 prod).\n");
    } else {
        std::fprintf(stderr, "  - Server identity changed since login — log in again.\n");
        std::fprintf(stderr, "  - Or the port isn't a Noise endpoint.\n");
    }
}

// ---- Framing --------------------------------------------------------------

int rpc_send_frame(int sock, const uint8_t *data, size_t len) {
    if (len > RPC_FRAME_MAX) return -1;
    const uint8_t head[4] = {static_cast<uint8_t>(len >> 24), static_cast<uint8_t>(len >> 16),
                             static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)};
    if (send_all(sock, head, sizeof head) != 0) return -1;
    return send_all(sock, data, len);
}

int rpc_recv_exact(int sock, uint8_t *buf, size_t len) {
    while (len > 0) {
        const ssize_t n = recv(sock, buf, len, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        buf += n;
        len -= static_cast<size_t>(n);
    }
    return 0;
}

int rpc_recv_frame(int sock, uint8_t **out, size_t *len) {
    uint8_t head[4];
    if (rpc_recv_exact(sock, head, sizeof head) != 0) return -1;
    const uint32_t n = (static_cast<uint32_t>(head[0]) << 24) |
                       (static_cast<uint32_t>(head[1]) << 16) |
                       (static_cast<uint32_t>(head[2]) << 8) | head[3];
    if (n < 1 || n > RPC_FRAME_MAX) return -1;
    auto *buf = static_cast<uint8_t *>(std::malloc(n));
    if (!buf) return -1;
    if (rpc_recv_exact(sock, buf, n) != 0) {
        std::free(buf);
        return -1;
    }
    *out = buf;
    *len = n;
    return 0;
}

// ---- Connection and exchange --------------------------------------------------------------

void rpc_close(rpc_conn *c) {
    socket_close(c->sock);
    c->sock = -1;
    secure_wipe(&c->send, sizeof c->send);
    secure_wipe(&c->recv, sizeof c->recv);
}

int rpc_connect(rpc_conn *c, const char *host, const char *port_text, const uint8_t *pinned_key,
                uint8_t *server_key_out) {
    std::memset(c, 0, sizeof *c);
    c->sock = -1;
    uint16_t port = 0;
    if (parse_port(port_text, &port) != 0) return -1;
    // A bracketed IPv6 address names the address inside the brackets.
    char bare[RPC_HOST_CAP];
    const size_t hl = std::strlen(host);
    if (hl >= 2 && host[0] == '[' && host[hl - 1] == ']' && hl - 2 < sizeof bare) {
        std::memcpy(bare, host + 1, hl - 2);
        bare[hl - 2] = '\0';
    } else {
        std::snprintf(bare, sizeof bare, "%s", host);
    }
    char err[160];
    const int sock = tcp_connect(bare, port, RPC_IO_TIMEOUT_MS, err, sizeof err);
    if (sock < 0) return -1;
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) & ~O_NONBLOCK);
    const struct timeval tv = {RPC_IO_TIMEOUT_MS / 1000, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

    noise_handshake hs;
    uint8_t msg1[NOISE_MSG1_LEN];
    uint8_t payload[NOISE_MSG2_PAYLOAD_MAX];
    uint8_t *msg2 = nullptr;
    size_t msg2_len = 0;
    int ok = noise_handshake_init(&hs, pinned_key) == 0 &&
             noise_write_message1(&hs, msg1, sizeof msg1) == static_cast<long>(sizeof msg1) &&
             rpc_send_frame(sock, msg1, sizeof msg1) == 0 &&
             rpc_recv_frame(sock, &msg2, &msg2_len) == 0 &&
             noise_read_message2(&hs, msg2, msg2_len, payload, sizeof payload) >= 0 &&
             noise_split(&hs, &c->send, &c->recv) == 0;
    std::free(msg2);
    if (ok && server_key_out) std::memcpy(server_key_out, hs.rs, 32);
    secure_wipe(&hs, sizeof hs);
    if (!ok) {
        socket_close(sock);
        secure_wipe(&c->send, sizeof c->send);
        secure_wipe(&c->recv, sizeof c->recv);
        return -2;
    }
    c->sock = sock;
    return 0;
}

long rpc_call(rpc_conn *c, const char *request, size_t len, char **reply_out) {
    const size_t room = len + 64;
    auto *cipher = static_cast<uint8_t *>(std::malloc(room));
    if (!cipher) return -1;
    const long clen = noise_cipher_encrypt(&c->send, cipher, room,
                                           reinterpret_cast<const uint8_t *>(request), len);
    const int sent = clen >= 0 ? rpc_send_frame(c->sock, cipher, static_cast<size_t>(clen)) : -1;
    std::free(cipher);
    if (sent != 0) return -1;
    uint8_t *frame = nullptr;
    size_t flen = 0;
    if (rpc_recv_frame(c->sock, &frame, &flen) != 0) return -1;
    auto *plain = static_cast<char *>(std::malloc(flen + 1));
    long plen = -1;
    if (plain) {
        plen = noise_transport_decrypt(&c->recv, reinterpret_cast<uint8_t *>(plain), flen, frame,
                                       flen);
    }
    std::free(frame);
    if (plen < 0) {
        std::free(plain);
        return -1;
    }
    plain[plen] = '\0';
    *reply_out = plain;
    return plen;
}

long rpc_request(const char *address, const char *stored_key_hex, const char *request, size_t len,
                 char *reply_buf, size_t size, char *learned_key_hex) {
    uint8_t pinned[32];
    const bool pin = stored_key_hex && *stored_key_hex;
    if (pin && (std::strlen(stored_key_hex) != 64 || parse_hex_key(stored_key_hex, pinned) != 0)) {
        std::fprintf(stderr, "error: stored pubkey is corrupt (re-run login)\n");
        return -1;
    }
    char host[RPC_HOST_CAP], port[RPC_PORT_CAP];
    const int split = rpc_split_address(address, host, port);
    if (split == 1) {
        std::fprintf(stderr, "error: invalid address (missing port): %s\n", address);
        return -1;
    }
    if (split == 2) {
        std::fprintf(stderr, "error: host too long\n");
        return -1;
    }
    rpc_conn c;
    uint8_t server_key[32];
    const int rc = rpc_connect(&c, host, port, pin ? pinned : nullptr, server_key);
    if (rc != 0) {
        rpc_print_connect_failure(rc, address, host, port, false);
        return -1;
    }
    if (learned_key_hex) rpc_key_to_hex(server_key, learned_key_hex);
    char *reply = nullptr;
    const long n = rpc_call(&c, request, len, &reply);
    rpc_close(&c);
    if (n < 0) return -1;
    const size_t copy = static_cast<size_t>(n) < size - 1 ? static_cast<size_t>(n) : size - 1;
    std::memcpy(reply_buf, reply, copy);
    reply_buf[copy] = '\0';
    std::free(reply);
    return static_cast<long>(copy);
}

bool rpc_reply_failed(const char *reply, char *reason, size_t size) {
    // The member "ok" of the reply object, found by the JSON reader: a text search for the
    // first "ok" would take a value such as {"message":"ok","ok":false} for the key and read
    // a failed reply as a success.
    const size_t len = std::strlen(reply);
    json_type type;
    json_span value;
    if (json_find_key(reply, len, "ok", &type, &value) != 1 || type != JSON_FALSE) return false;
    size_t n = 0;
    if (json_get_string(reply, len, "message", reason, size, &n) != 1 || n == 0) {
        std::snprintf(reason, size, "%s", reply);
    }
    return true;
}
