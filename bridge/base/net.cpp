#include "bridge/base/net.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>

#include <cstdio>
#include <cstring>

#include "bridge/base/stop.h"

int64_t now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int net_send_all(int sock, const void *data, size_t len, int64_t deadline) {
    const char *p = static_cast<const char *>(data);
    size_t sent = 0;
    while (sent < len) {
        const int64_t left = deadline - now_ms();
        if (left <= 0) return ETIMEDOUT;
        const ssize_t n = send(sock, p + sent, len - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Waits in slices of at most a second, so the deadline is checked often.
            struct pollfd pfd = {sock, POLLOUT, 0};
            const int r = poll(&pfd, 1, static_cast<int>(left < 1000 ? left : 1000));
            if (r < 0 && errno != EINTR) return errno;
            if (r > 0 && (pfd.revents & POLLNVAL)) return EBADF;
            continue;
        }
        return n < 0 ? errno : EPIPE;
    }
    return 0;
}

void socket_close(int sock) {
    if (sock >= 0) close(sock);
}

// Connects one address; returns the socket, or -1 with *code the failure (0: timed out).
static int connect_one(const struct addrinfo *ai, int timeout_ms, int *code) {
    const int s =
        socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (s < 0) {
        *code = errno;
        return -1;
    }
    if (connect(s, ai->ai_addr, ai->ai_addrlen) == 0) return s;
    if (errno != EINPROGRESS && errno != EINTR) {
        *code = errno;
        close(s);
        return -1;
    }
    struct pollfd pfd = {s, POLLOUT, 0};
    const int r = stop_poll_one(&pfd, timeout_ms);
    if (r == 0) {
        *code = 0;
        close(s);
        return -1;
    }
    if (r < 0) {
        *code = errno;
        close(s);
        return -1;
    }
    int soerr = 0;
    socklen_t len = sizeof soerr;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0) soerr = errno;
    if (soerr != 0) {
        *code = soerr;
        close(s);
        return -1;
    }
    return s;
}

int tcp_connect(const char *host, uint16_t port, int timeout_ms, char *err, size_t err_size) {
    char port_text[8];
    std::snprintf(port_text, sizeof port_text, "%u", static_cast<unsigned>(port));
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *list = nullptr;
    const int g = getaddrinfo(host, port_text, &hints, &list);
    if (g != 0) {
        std::snprintf(err, err_size, "DNS lookup failed for %s: %s", host,
                      g == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(g));
        return -1;
    }
    int code = 0;
    int s = -1;
    for (const struct addrinfo *ai = list; ai; ai = ai->ai_next) {
        s = connect_one(ai, timeout_ms, &code);
        if (s >= 0) break;
    }
    freeaddrinfo(list);
    if (s < 0) {
        if (code == 0) {
            std::snprintf(err, err_size, "no response from %s:%u (timed out)", host,
                          static_cast<unsigned>(port));
        } else {
            std::snprintf(err, err_size, "cannot connect to %s:%u (%s)", host,
                          static_cast<unsigned>(port), std::strerror(code));
        }
        return -1;
    }
    const int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}
