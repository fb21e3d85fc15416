#include "bridge/jobs/preview.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <cerrno>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/base64.h"
#include "bridge/base/json.h"
#include "bridge/base/net.h"
#include "bridge/wire/frames.h"

preview_port preview_ports[PREVIEW_PORTS_MAX];

namespace {

constexpr int PROBE_CONNECT_MS = 3000;
constexpr int FETCH_CONNECT_MS = 5000;
constexpr int64_t FETCH_TOTAL_MS = 20000;
constexpr int64_t SINGLE_WAIT_MS = 1000;
constexpr size_t RESPONSE_INITIAL = 65536;
constexpr size_t RESPONSE_BUF_MAX = 3743744;
constexpr size_t RESPONSE_MAX = 3735552;
constexpr size_t RESPONSE_MIN_FREE = 8192;
constexpr size_t HEAD_CHUNK_MAX = 61440;
constexpr size_t BODY_PER_CHUNK = 32768;
constexpr size_t BODY_CHUNK_BUF = 66048;
constexpr size_t ERROR_CHUNK_BUF = 1024;
constexpr size_t REQUEST_ID_MAX = 64;

bool printable_span(const char *s, size_t len) {
    for (size_t i = 0; i < len; i++) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

bool in_list(const char *name, size_t len, const char *const *list) {
    for (; *list != nullptr; list++) {
        if (std::strlen(*list) == len && strncasecmp(*list, name, len) == 0) return true;
    }
    return false;
}

const char *const DROPPED_REQUEST_HEADERS[] = {"connection",
                                               "keep-alive",
                                               "transfer-encoding",
                                               "upgrade",
                                               "te",
                                               "trailer",
                                               "content-length",
                                               "host",
                                               "accept-encoding",
                                               "proxy-authorization",
                                               "proxy-connection",
                                               nullptr};
const char *const DROPPED_RESPONSE_HEADERS[] = {"Connection",        "Keep-Alive",     "Set-Cookie",
                                                "Transfer-Encoding", "Content-Length", nullptr};

const char *find_header_end(const uint8_t *data, size_t len) {
    if (len < 4) return nullptr;
    const void *p = memmem(data, len, "\r\n\r\n", 4);
    return static_cast<const char *>(p);
}

// Waits until the socket is ready for `events`, at most min(time left, 1 s). 1 ready, 0 the
// deadline passed, -1 failure.
int wait_socket(int sock, short events, int64_t deadline) {
    const int64_t left = deadline - now_ms();
    if (left <= 0) return 0;
    struct pollfd pfd = {sock, events, 0};
    const int r = poll(&pfd, 1, static_cast<int>(left < SINGLE_WAIT_MS ? left : SINGLE_WAIT_MS));
    if (r < 0) return errno == EINTR ? 1 : -1;
    if (r > 0 && (pfd.revents & POLLNVAL)) return -1;
    return 1;
}

// Reads the response into *buf; 0, or -1 with the error text.
int receive_all(int sock, int64_t deadline, uint8_t **buf_out, size_t *len_out,
                const char **error) {
    size_t cap = RESPONSE_INITIAL;
    auto *buf = static_cast<uint8_t *>(std::malloc(cap));
    if (buf == nullptr) {
        *error = "preview: local server read failed or timed out";
        return -1;
    }
    size_t len = 0;
    size_t header_len = 0;  // 0 until the end of the header was seen
    size_t content_length = 0;
    int has_length = 0;
    for (;;) {
        if (now_ms() >= deadline) {
            std::free(buf);
            *error = "preview: local server read failed or timed out";
            return -1;
        }
        if (cap - len < RESPONSE_MIN_FREE && cap < RESPONSE_BUF_MAX) {
            size_t grown_cap = cap * 2 > RESPONSE_BUF_MAX ? RESPONSE_BUF_MAX : cap * 2;
            auto *grown = static_cast<uint8_t *>(std::realloc(buf, grown_cap));
            if (grown == nullptr) {
                std::free(buf);
                *error = "preview: local server read failed or timed out";
                return -1;
            }
            buf = grown;
            cap = grown_cap;
        }
        if (cap - len < RESPONSE_MIN_FREE) {
            std::free(buf);
            *error = "Response too large for preview relay";
            return -1;
        }
        const ssize_t n = recv(sock, buf + len, cap - len, 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                wait_socket(sock, POLLIN, deadline) > 0)
                continue;
            std::free(buf);
            *error = "preview: local server read failed or timed out";
            return -1;
        }
        const size_t before = len;
        len += static_cast<size_t>(n);
        if (len > RESPONSE_MAX) {
            std::free(buf);
            *error = "Response too large for preview relay";
            return -1;
        }
        if (header_len == 0) {
            // Search only the bytes that can complete the terminator.
            const size_t from = before > 3 ? before - 3 : 0;
            const char *end = find_header_end(buf + from, len - from);
            if (end != nullptr) {
                header_len = static_cast<size_t>(end - reinterpret_cast<char *>(buf)) + 4;
                has_length = preview_content_length(reinterpret_cast<char *>(buf), header_len,
                                                    &content_length);
            }
        }
        if (header_len != 0 && has_length && len - header_len >= content_length) break;
    }
    *buf_out = buf;
    *len_out = len;
    return 0;
}

struct header_line {
    const char *name;
    size_t name_len;
    const char *value;
    size_t value_len;
};

// The next "Name: value" line of a header block from *pos; false at the end. Lines without
// a colon are skipped.
bool next_header_line(const char *h, size_t len, size_t *pos, header_line *out) {
    while (*pos < len) {
        const char *start = h + *pos;
        const char *lf = static_cast<const char *>(std::memchr(start, '\n', len - *pos));
        size_t line_len = lf != nullptr ? static_cast<size_t>(lf - start) : len - *pos;
        *pos += line_len + (lf != nullptr ? 1 : 0);
        if (line_len > 0 && start[line_len - 1] == '\r') line_len--;
        const char *colon = static_cast<const char *>(std::memchr(start, ':', line_len));
        if (colon == nullptr) continue;
        out->name = start;
        out->name_len = static_cast<size_t>(colon - start);
        const char *v = colon + 1;
        const char *end = start + line_len;
        while (v < end && (*v == ' ' || *v == '\t')) v++;
        out->value = v;
        out->value_len = static_cast<size_t>(end - v);
        return true;
    }
    return false;
}

// Start of the header lines: just after the status line.
size_t after_status_line(const char *h, size_t len) {
    const char *lf = static_cast<const char *>(std::memchr(h, '\n', len));
    return lf != nullptr ? static_cast<size_t>(lf - h) + 1 : len;
}

}  // namespace

// ---- Registration (daemon) ----------------------------------------------------------------

int preview_probe_listener(int port, char *err, size_t err_size) {
    const int s =
        tcp_connect("127.0.0.1", static_cast<uint16_t>(port), PROBE_CONNECT_MS, err, err_size);
    if (s < 0) return -1;
    socket_close(s);
    return 0;
}

void preview_ports_add(int port) {
    preview_ports_add_at(port, now_ms());
}

void preview_ports_add_at(int port, int64_t now) {
    int slot = -1;
    for (int i = 0; i < PREVIEW_PORTS_MAX && slot < 0; i++) {
        if (preview_ports[i].port == port) slot = i;
    }
    for (int i = 0; i < PREVIEW_PORTS_MAX && slot < 0; i++) {
        if (preview_ports[i].port == 0 || preview_ports[i].expires_ms <= now) slot = i;
    }
    if (slot < 0) slot = 0;
    preview_ports[slot].port = port;
    preview_ports[slot].expires_ms = now + PREVIEW_REGISTRATION_MS;
}

int preview_ports_check(const char *payload, size_t len, char *err, size_t err_size) {
    return preview_ports_check_at(payload, len, err, err_size, now_ms());
}

int preview_ports_check_at(const char *payload, size_t len, char *err, size_t err_size,
                           int64_t now) {
    int32_t port = 0;
    if (!json_get_int(payload, len, "port", &port) || port < 1 || port > 65535) {
        std::snprintf(err, err_size, "preview: invalid port");
        return -1;
    }
    for (int i = 0; i < PREVIEW_PORTS_MAX; i++) {
        if (preview_ports[i].port == port && preview_ports[i].expires_ms > now) return 0;
    }
    std::snprintf(err, err_size, "Port %ld is not registered for preview on this device",
                  static_cast<long>(port));
    return -1;
}

// ---- Chunks -------------------------------------------------------------------------------

bool preview_is_dropped_response_header(const char *name, size_t len) {
    return in_list(name, len, DROPPED_RESPONSE_HEADERS);
}

json_writer &preview_chunk_begin(json_writer &w, const char *request_id, size_t id_len, long seq) {
    return w.raw("{\"type\":\"preview:http_response_chunk\",\"payload\":{\"requestId\":")
        .str(request_id, static_cast<long>(id_len))
        .raw(",\"seq\":")
        .num(seq);
}

void preview_emit_error(job_emit_fn emit, void *emit_ctx, const char *request_id, size_t id_len,
                        const char *text) {
    char buf[ERROR_CHUNK_BUF];
    const long n = frame_preview_error(buf, sizeof buf, request_id, id_len, text);
    if (n < 0) return;
    emit(emit_ctx, buf, static_cast<size_t>(n));
    std::fprintf(stderr, "preview error: %s\n", text);
}

int preview_content_length(const char *header, size_t header_len, size_t *value) {
    size_t pos = after_status_line(header, header_len);
    header_line line;
    while (next_header_line(header, header_len, &pos, &line)) {
        if (line.name_len != 14 || strncasecmp(line.name, "Content-Length", 14) != 0) continue;
        size_t v = 0;
        size_t i = 0;
        while (i < line.value_len && line.value[i] >= '0' && line.value[i] <= '9') {
            const size_t digit = static_cast<size_t>(line.value[i] - '0');
            // Saturate: a length that cannot be represented can never be satisfied, so the
            // response is read until the server closes or the size limit trips.
            v = v > (SIZE_MAX - digit) / 10 ? SIZE_MAX : v * 10 + digit;
            i++;
        }
        *value = v;
        return 1;
    }
    return 0;
}

int preview_parse_response(const uint8_t *data, size_t len, preview_response *out,
                           const char **error) {
    const char *end = find_header_end(data, len);
    if (end == nullptr) {
        *error = "preview: malformed response from local server (no header terminator)";
        return -1;
    }
    const char *h = reinterpret_cast<const char *>(data);
    out->header = h;
    out->header_len = static_cast<size_t>(end - h) + 4;
    out->body = data + out->header_len;
    out->body_len = len - out->header_len;
    if (out->body_len > PREVIEW_BODY_MAX) {
        *error = "Response too large for preview relay";
        return -1;
    }
    const char *cr = static_cast<const char *>(std::memchr(h, '\r', out->header_len));
    const size_t status_len = static_cast<size_t>(cr - h);
    char status_line[64];
    int status = 0;
    if (status_len >= sizeof status_line) {
        *error = "preview: malformed status line from local server";
        return -1;
    }
    std::memcpy(status_line, h, status_len);
    status_line[status_len] = '\0';
    if (std::sscanf(status_line, "HTTP/%*d.%*d %d", &status) != 1 || status < 100 || status > 599) {
        *error = "preview: malformed status line from local server";
        return -1;
    }
    out->status = status;
    return 0;
}

int preview_emit_response(const char *request_id, size_t id_len, const preview_response *r,
                          job_emit_fn emit, void *emit_ctx) {
    size_t head_cap = 2 * r->header_len + 1024;
    if (head_cap > HEAD_CHUNK_MAX) head_cap = HEAD_CHUNK_MAX;
    char *head = static_cast<char *>(std::malloc(head_cap));
    if (head == nullptr) {
        preview_emit_error(emit, emit_ctx, request_id, id_len, "preview: out of memory");
        return -1;
    }
    json_writer w = json_writer_at(head, head_cap);
    preview_chunk_begin(w, request_id, id_len, 0)
        .raw(",\"status\":")
        .num(r->status)
        .raw(",\"headers\":{");
    const size_t lines = after_status_line(r->header, r->header_len);
    size_t at = lines;
    header_line line;
    bool first = true;
    while (w.ok && next_header_line(r->header, r->header_len, &at, &line)) {
        if (preview_is_dropped_response_header(line.name, line.name_len)) continue;
        if (!first) w.raw(",");
        w.str(line.name, static_cast<long>(line.name_len))
            .raw(":")
            .str(line.value, static_cast<long>(line.value_len));
        first = false;
    }
    w.raw("}");
    at = lines;
    first = true;
    while (w.ok && next_header_line(r->header, r->header_len, &at, &line)) {
        if (line.name_len != 10 || strncasecmp(line.name, "Set-Cookie", 10) != 0) continue;
        w.raw(first ? ",\"setCookie\":[" : ",").str(line.value, static_cast<long>(line.value_len));
        first = false;
    }
    if (!first) w.raw("]");
    w.raw(r->body_len == 0 ? ",\"done\":true}}" : ",\"done\":false}}");
    if (w.done() < 0) {
        std::free(head);
        preview_emit_error(emit, emit_ctx, request_id, id_len, "preview: response frame overflow");
        return -1;
    }
    const int head_rc = emit(emit_ctx, head, w.pos);
    std::free(head);
    if (head_rc != 0) return -1;

    char *chunk = static_cast<char *>(std::malloc(BODY_CHUNK_BUF));
    if (r->body_len > 0 && chunk == nullptr) {
        preview_emit_error(emit, emit_ctx, request_id, id_len, "preview: out of memory");
        return -1;
    }
    long seq = 1;
    for (size_t off = 0; off < r->body_len; off += BODY_PER_CHUNK, seq++) {
        const size_t n = r->body_len - off < BODY_PER_CHUNK ? r->body_len - off : BODY_PER_CHUNK;
        const bool last = off + n == r->body_len;
        json_writer c = json_writer_at(chunk, BODY_CHUNK_BUF);
        preview_chunk_begin(c, request_id, id_len, seq).raw(",\"bodyB64\":\"");
        if (c.ok) {
            // Base64 needs no escaping: the encoder writes straight into the frame.
            const size_t enc = b64_encode(r->body + off, n, chunk + c.pos, BODY_CHUNK_BUF - c.pos);
            c.ok = enc > 0;
            c.pos += enc;
        }
        c.raw(last ? "\",\"done\":true}}" : "\",\"done\":false}}");
        if (c.done() < 0) {
            std::free(chunk);
            preview_emit_error(emit, emit_ctx, request_id, id_len, "preview: chunk frame overflow");
            return -1;
        }
        if (emit(emit_ctx, chunk, c.pos) != 0) {
            std::free(chunk);
            return -1;
        }
    }
    std::free(chunk);
    return 0;
}

// ---- The request --------------------------------------------------------------------------

long preview_build_request(const char *method, size_t method_len, const char *path, size_t path_len,
                           int port, const char *headers, size_t headers_len, const uint8_t *body,
                           size_t body_len, char **out) {
    *out = nullptr;
    if (headers == nullptr) headers_len = 0;
    const size_t cap = path_len + 2 * headers_len + method_len + body_len + 512;
    char *buf = static_cast<char *>(std::malloc(cap));
    if (buf == nullptr) return -1;
    int n =
        std::snprintf(buf, cap, "%.*s %.*s HTTP/1.0\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n",
                      static_cast<int>(method_len), method, static_cast<int>(path_len), path, port);
    if (n < 0 || static_cast<size_t>(n) >= cap) {
        std::free(buf);
        return -2;
    }
    size_t pos = static_cast<size_t>(n);
    size_t cursor = 0;
    json_span key, value;
    json_type type;
    char name[256];
    char val[8192];
    while (headers_len > 0 &&
           json_next_member(headers, headers_len, &cursor, &key, &value, &type) == 1) {
        if (type != JSON_STRING) continue;
        const long name_len = json_unescape(key.ptr, key.len, name, sizeof name);
        if (name_len <= 0) continue;
        const long val_len = json_unescape(value.ptr, value.len, val, sizeof val);
        if (val_len < 0) continue;
        if (in_list(name, static_cast<size_t>(name_len), DROPPED_REQUEST_HEADERS)) continue;
        bool bad = !printable_span(name, static_cast<size_t>(name_len));
        for (long i = 0; i < val_len && !bad; i++) {
            const auto c = static_cast<unsigned char>(val[i]);
            bad = (c < 0x20 && c != '\t') || c == 0x7F;
        }
        const size_t line = static_cast<size_t>(name_len) + 2 + static_cast<size_t>(val_len) + 2;
        if (bad || pos + line >= cap) {
            std::free(buf);
            return -2;
        }
        pos += static_cast<size_t>(std::snprintf(buf + pos, cap - pos, "%.*s: %.*s\r\n",
                                                 static_cast<int>(name_len), name,
                                                 static_cast<int>(val_len), val));
    }
    if (body_len > 0) {
        n = std::snprintf(buf + pos, cap - pos, "Content-Length: %zu\r\n\r\n", body_len);
        if (n < 0 || pos + static_cast<size_t>(n) + body_len >= cap) {
            std::free(buf);
            return -2;
        }
        pos += static_cast<size_t>(n);
        std::memcpy(buf + pos, body, body_len);
        pos += body_len;
    } else {
        if (pos + 2 >= cap) {
            std::free(buf);
            return -2;
        }
        std::memcpy(buf + pos, "\r\n", 2);
        pos += 2;
    }
    *out = buf;
    return static_cast<long>(pos);
}

// ---- The fetch (worker) -------------------------------------------------------------------

void preview_fetch(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx) {
    // The id is echoed with the same value it arrived with: unescaped here, escaped again by
    // the writer.
    json_span raw_id;
    char id[REQUEST_ID_MAX + 1];
    long id_len = -1;
    if (json_get_string_span(payload, len, "requestId", &raw_id) && raw_id.len >= 1 &&
        raw_id.len <= REQUEST_ID_MAX && printable_span(raw_id.ptr, raw_id.len))
        id_len = json_unescape(raw_id.ptr, raw_id.len, id, sizeof id);
    if (id_len <= 0) {
        std::fprintf(stderr, "preview: request without usable requestId — dropped\n");
        return;
    }
    const size_t idn = static_cast<size_t>(id_len);
    auto fail = [&](const char *text) { preview_emit_error(emit, emit_ctx, id, idn, text); };

    int32_t port = 0;
    if (!json_get_int(payload, len, "port", &port) || port < 1 || port > 65535)
        return fail("preview: invalid port");
    json_span method, path, headers, body_b64;
    if (!json_get_string_span(payload, len, "method", &method) || method.len < 1 ||
        method.len > 16 || !printable_span(method.ptr, method.len))
        return fail("preview: invalid method");
    if (!json_get_string_span(payload, len, "path", &path) || path.len < 1 || path.len > 8192 ||
        path.ptr[0] != '/' || !printable_span(path.ptr, path.len))
        return fail("preview: invalid path");
    if (!json_get_object(payload, len, "headers", &headers)) headers = {nullptr, 0};
    uint8_t *body = nullptr;
    size_t body_len = 0;
    if (json_get_string_span(payload, len, "bodyB64", &body_b64) && body_b64.len > 0) {
        const size_t cap = (body_b64.len / 4) * 3 + 4;
        body = static_cast<uint8_t *>(std::malloc(cap));
        if (body == nullptr) return fail("preview: out of memory");
        body_len = b64_decode(body_b64.ptr, body_b64.len, body, cap);
        if (body_len == 0) {
            std::free(body);
            return fail("preview: invalid request bodyB64");
        }
    }

    const int64_t start = now_ms();
    char err[160];
    const int sock =
        tcp_connect("127.0.0.1", static_cast<uint16_t>(port), FETCH_CONNECT_MS, err, sizeof err);
    if (sock < 0) {
        std::free(body);
        char text[64];
        std::snprintf(text, sizeof text, "Nothing is listening on 127.0.0.1:%ld",
                      static_cast<long>(port));
        return fail(text);
    }
    char *request = nullptr;
    const long req_len = preview_build_request(method.ptr, method.len, path.ptr, path.len, port,
                                               headers.ptr, headers.len, body, body_len, &request);
    std::free(body);
    if (req_len < 0) {
        socket_close(sock);
        return fail(req_len == -1 ? "preview: out of memory"
                                  : "preview: malformed request headers");
    }
    const int64_t deadline = start + FETCH_TOTAL_MS;
    const int sent = net_send_all(sock, request, static_cast<size_t>(req_len), deadline);
    std::free(request);
    if (sent != 0) {
        socket_close(sock);
        return fail("preview: failed to send request to local server");
    }
    uint8_t *resp = nullptr;
    size_t resp_len = 0;
    const char *error = nullptr;
    const int got = receive_all(sock, deadline, &resp, &resp_len, &error);
    socket_close(sock);
    if (got != 0) return fail(error);
    preview_response r;
    if (preview_parse_response(resp, resp_len, &r, &error) != 0) {
        std::free(resp);
        return fail(error);
    }
    preview_emit_response(id, idn, &r, emit, emit_ctx);
    std::free(resp);
}

int job_preview_fetch(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx) {
    preview_fetch(payload, len, emit, emit_ctx);
    return 0;
}
