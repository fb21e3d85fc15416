#include "bridge/device/localep.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/json.h"

static uint16_t endpoint_port() {
    const char *text = std::getenv("BRIDGE_LOCAL_PORT");
    if (text && *text) {
        char *end = nullptr;
        long port = std::strtol(text, &end, 10);
        // 0 lets the kernel pick a free port: tests that run many agents at once use it.
        if (*end == '\0' && port >= 0 && port <= 65535) return static_cast<uint16_t>(port);
    }
    return LOCAL_ENDPOINT_PORT;
}

int local_endpoint_open() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Lets a restarted agent bind while answered connections linger in TIME_WAIT; on Linux
    // it never lets a second listener share the port.
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(endpoint_port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

static bool starts_with(const char *s, size_t n, const char *prefix) {
    size_t k = std::strlen(prefix);
    return n >= k && std::memcmp(s, prefix, k) == 0;
}

bool local_origin_allowed(const char *origin) {
    size_t n = std::strlen(origin);
    return (starts_with(origin, n, "https://") && n > 8) ||
           (starts_with(origin, n, "chrome-extension://") && n > 19) ||
           (starts_with(origin, n, "moz-extension://") && n > 16) ||
           ((starts_with(origin, n, "http://localhost:") ||
             starts_with(origin, n, "http://127.0.0.1:")) &&
            n > 17);
}

void local_request_origin(const char *request, size_t size, char *out, size_t cap) {
    out[0] = '\0';
    const char *end = request + size;
    const char *line = static_cast<const char *>(std::memchr(request, '\n', size));
    while (line && ++line < end) {
        size_t left = static_cast<size_t>(end - line);
        if (left > 7 && strncasecmp(line, "Origin:", 7) == 0) {
            const char *v = line + 7;
            while (v < end && (*v == ' ' || *v == '\t')) v++;
            const char *stop = v;
            while (stop < end && *stop != '\r' && *stop != '\n') stop++;
            size_t len = static_cast<size_t>(stop - v);
            if (len < 256 && len < cap) {
                std::memcpy(out, v, len);
                out[len] = '\0';
            }
            return;  // later Origin lines are not looked at
        }
        line = static_cast<const char *>(std::memchr(line, '\n', left));
    }
}

long local_build_answer(const char *request, size_t size, const char *device_id, char *out,
                        size_t cap) {
    char origin[256];
    local_request_origin(request, size, origin, sizeof origin);
    char cors[512] = "";
    if (origin[0] && local_origin_allowed(origin)) {
        std::snprintf(cors, sizeof cors,
                      "Access-Control-Allow-Origin: %s\r\n"
                      "Access-Control-Allow-Private-Network: true\r\n"
                      "Access-Control-Allow-Methods: GET, OPTIONS\r\n"
                      "Access-Control-Max-Age: 86400\r\n"
                      "Vary: Origin\r\n",
                      origin);
    }
    int n;
    if (starts_with(request, size, "OPTIONS /identity ")) {
        n = std::snprintf(out, cap, "HTTP/1.0 204 No Content\r\n%sConnection: close\r\n\r\n", cors);
    } else if (starts_with(request, size, "GET /identity ") && device_id && device_id[0]) {
        char body[512];
        const long len =
            json_writer_at(body, sizeof body).raw("{\"deviceId\":").str(device_id).raw("}").done();
        if (len < 0) return -1;
        n = std::snprintf(out, cap,
                          "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n"
                          "Cache-Control: no-store\r\n%sContent-Length: %zu\r\n"
                          "Connection: close\r\n\r\n%.*s",
                          cors, static_cast<size_t>(len), static_cast<int>(len), body);
    } else {
        n = std::snprintf(
            out, cap, "HTTP/1.0 404 Not Found\r\n%sContent-Length: 0\r\nConnection: close\r\n\r\n",
            cors);
    }
    return n < 0 || static_cast<size_t>(n) >= cap ? -1 : n;
}

namespace {

void drop(local_client *c) {
    close(c->fd);
    c->fd = -1;
}

// Reads what has arrived; once the head is complete, the answer takes the buffer's place.
// False when the exchange is over (dropped).
bool read_request(local_client *c, const char *device_id) {
    while (c->got < sizeof c->buf - 1) {
        const ssize_t n = recv(c->fd, c->buf + c->got, sizeof c->buf - 1 - c->got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;  // hung up or failed before the head was complete
        c->got += static_cast<size_t>(n);
        c->buf[c->got] = '\0';
        if (std::strstr(c->buf, "\r\n\r\n") == nullptr) continue;
        char answer[LOCAL_ANSWER_MAX];
        const long len = local_build_answer(c->buf, c->got, device_id, answer, sizeof answer);
        if (len <= 0) return false;
        std::memcpy(c->buf, answer, static_cast<size_t>(len));
        c->answer_len = static_cast<size_t>(len);
        c->got = 0;
        c->answering = true;
        return true;
    }
    return false;  // a full buffer without the blank line
}

// Sends what the socket takes. False when the exchange is over (answered or failed).
bool send_answer(local_client *c) {
    while (c->got < c->answer_len) {
        const ssize_t n = send(c->fd, c->buf + c->got, c->answer_len - c->got, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;
        c->got += static_cast<size_t>(n);
    }
    return false;
}

// Moves the exchange on as far as it goes now.
void step(local_client *c, const char *device_id) {
    bool open = c->answering || read_request(c, device_id);
    if (open && c->answering) open = send_answer(c);
    if (!open) drop(c);
}

local_client *free_slot(local_endpoint *ep) {
    for (local_client &c : ep->clients) {
        if (c.fd < 0) return &c;
    }
    return nullptr;
}

}  // namespace

void local_endpoint_init(local_endpoint *ep) {
    ep->listener = -1;
    for (local_client &c : ep->clients) c.fd = -1;
}

size_t local_endpoint_poll_fds(const local_endpoint *ep, pollfd *out) {
    size_t n = 0;
    bool room = false;
    for (const local_client &c : ep->clients) {
        if (c.fd < 0) {
            room = true;
            continue;
        }
        out[n++] = {c.fd, static_cast<short>(c.answering ? POLLOUT : POLLIN), 0};
    }
    // A full table leaves new clients in the backlog; a readable listener would wake every turn.
    if (ep->listener >= 0 && room) out[n++] = {ep->listener, POLLIN, 0};
    return n;
}

void local_endpoint_serve(local_endpoint *ep, const pollfd *fds, size_t n, const char *device_id,
                          int64_t now_ms) {
    for (size_t i = 0; i < n; i++) {
        if (fds[i].revents == 0 || fds[i].fd == ep->listener) continue;
        for (local_client &c : ep->clients) {
            if (c.fd == fds[i].fd) {
                step(&c, device_id);
                break;
            }
        }
    }
    for (local_client &c : ep->clients) {
        if (c.fd >= 0 && now_ms >= c.deadline_ms) drop(&c);  // slow: no answer
    }
    bool listener_ready = false;
    for (size_t i = 0; i < n; i++) {
        if (fds[i].fd == ep->listener && (fds[i].revents & POLLIN)) listener_ready = true;
    }
    local_client *c = listener_ready ? free_slot(ep) : nullptr;
    if (c == nullptr) return;
    const int fd = accept4(ep->listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    c->fd = fd;
    c->deadline_ms = now_ms + LOCAL_ENDPOINT_BUDGET_MS;
    c->answering = false;
    c->got = 0;
    c->answer_len = 0;
    step(c, device_id);  // a request sent with the connect is answered in this turn
}

void local_endpoint_close(local_endpoint *ep) {
    for (local_client &c : ep->clients) {
        if (c.fd >= 0) drop(&c);
    }
    if (ep->listener >= 0) close(ep->listener);
    ep->listener = -1;
}
