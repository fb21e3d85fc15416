#include "bridge/device/localep.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/json.h"
#include "bridge/base/net.h"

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

// Waits for the socket until the deadline; false on time-out or error.
static bool wait_for(int fd, short events, int64_t deadline) {
    for (;;) {
        int64_t left = deadline - now_ms();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        return r > 0 && (p.revents & events);
    }
}

void local_endpoint_serve(int listener, const char *device_id) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int64_t deadline = now_ms() + LOCAL_ENDPOINT_BUDGET_MS;

    char request[LOCAL_REQUEST_MAX];
    size_t got = 0;
    bool complete = false;
    while (!complete && got < sizeof request - 1) {
        ssize_t n = recv(fd, request + got, sizeof request - 1 - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
            request[got] = '\0';
            complete = std::strstr(request, "\r\n\r\n") != nullptr;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        if (!wait_for(fd, POLLIN, deadline)) break;
    }

    char answer[LOCAL_ANSWER_MAX];
    long len = complete ? local_build_answer(request, got, device_id, answer, sizeof answer) : -1;
    size_t sent = 0;
    while (len > 0 && sent < static_cast<size_t>(len)) {
        ssize_t n = send(fd, answer + sent, static_cast<size_t>(len) - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        if (!wait_for(fd, POLLOUT, deadline)) break;
    }
    close(fd);
}
