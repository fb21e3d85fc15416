// Preview relay throughput: a 3 MB body and small requests through a kind-2 job worker (the
// real executable), driven the way the agent's loop drives it, against a direct curl of the
// same local server. Prints figures; asserts nothing.
//
//   bench_preview_relay [rounds]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bridge/base/child.h"
#include "bridge/base/net.h"
#include "bridge/jobs/jobs.h"

#ifndef QUELLMOTH_EXE
#define QUELLMOTH_EXE "quellmoth"
#endif

namespace {

constexpr size_t BIG = 3 * 1000 * 1000;

std::string g_big_reply;
std::string g_small_reply = "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\nhello, world\n";

void serve(int c) {
    char buf[8192];
    std::string req;
    while (req.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
    }
    const std::string &reply =
        req.find(" /big ") != std::string::npos ? g_big_reply : g_small_reply;
    size_t at = 0;
    while (at < reply.size()) {
        const ssize_t n = send(c, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    close(c);
}

int start_server() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(s, 128);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    std::thread([s] {
        for (;;) {
            const int c = accept4(s, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            std::thread(serve, c).detach();
        }
    }).detach();
    return ntohs(a.sin_port);
}

struct relay_result {
    size_t frames = 0;
    size_t bytes = 0;
    int ok = 0;
};

int on_frame(void *ctx, job_slot *, const uint8_t *, size_t len) {
    auto *r = static_cast<relay_result *>(ctx);
    r->frames++;
    r->bytes += len;
    return 0;
}

void on_done(void *ctx, const job_slot *, int ok, const char *) {
    static_cast<relay_result *>(ctx)->ok = ok;
}

// One request through a worker; wall time in ms.
double relay(job_slot *slots, int port, const char *path, relay_result *r) {
    const std::string payload = "{\"requestId\":\"bench\",\"port\":" + std::to_string(port) +
                                ",\"method\":\"GET\",\"path\":\"" + path + "\"}";
    const int64_t t0 = now_ms();
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    if (jobs_start(slots, JOB_KIND_PREVIEW, payload.data(), payload.size(), t0,
                   JOB_TIMEOUT_PREVIEW_MS, "bench", 5, nullptr, 0, nullptr, 0) != 0) {
        std::fprintf(stderr, "jobs_start failed\n");
        std::exit(1);
    }
    while (jobs_count_kind(slots, JOB_KIND_PREVIEW) > 0) {
        struct pollfd fds[JOBS_MAX];
        const int n = jobs_poll_fds(slots, fds, JOBS_MAX);
        poll(fds, static_cast<nfds_t>(n), 50);
        jobs_pump(slots, now_ms(), on_frame, on_done, r);
    }
    clock_gettime(CLOCK_MONOTONIC, &b);
    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

double curl(int port, const char *path) {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    char *argv[] = {const_cast<char *>("curl"),      const_cast<char *>("-s"),
                    const_cast<char *>("-o"),        const_cast<char *>("/dev/null"),
                    const_cast<char *>(url.c_str()), nullptr};
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    const pid_t pid = child_spawn("curl", argv, nullptr, -1, -1, -1, 1);
    if (pid < 0 || child_wait(pid) != 0) {
        std::fprintf(stderr, "curl failed\n");
        std::exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &b);
    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

template <typename F>
double median_of(int rounds, F f) {
    double v[256];
    for (int i = 0; i < rounds; i++) v[i] = f();
    std::sort(v, v + rounds);
    return v[rounds / 2];
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    g_big_reply = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  std::to_string(BIG) + "\r\n\r\n";
    for (size_t i = 0; i < BIG; i++) g_big_reply.push_back(static_cast<char>(i * 7));
    const int port = start_server();
    jobs_set_exe_path(QUELLMOTH_EXE);
    job_slot slots[JOBS_MAX];
    jobs_init(slots);

    relay_result big;
    const double relay_big = median_of(rounds, [&] {
        big = relay_result();
        return relay(slots, port, "/big", &big);
    });
    const double curl_big = median_of(rounds, [&] { return curl(port, "/big"); });
    relay_result small;
    const double relay_small =
        median_of(rounds * 4, [&] { return relay(slots, port, "/s", &small); });
    const double curl_small = median_of(rounds * 4, [&] { return curl(port, "/s"); });

    const double mb = BIG / 1e6;
    std::printf("preview relay, 3 MB body (%zu frames, %zu bytes of chunks), median of %d\n",
                big.frames, big.bytes, rounds);
    std::printf("  relay  %8.2f ms  %8.1f MB/s\n", relay_big, mb / (relay_big / 1e3));
    std::printf("  curl   %8.2f ms  %8.1f MB/s\n", curl_big, mb / (curl_big / 1e3));
    std::printf("  relay throughput = %.0f%% of direct (target: at least 50%%)\n",
                100.0 * curl_big / relay_big);
    std::printf("small requests, one at a time, median of %d\n", rounds * 4);
    std::printf("  relay  %8.2f ms  %8.0f req/s\n", relay_small, 1e3 / relay_small);
    std::printf("  curl   %8.2f ms  %8.0f req/s\n", curl_small, 1e3 / curl_small);
    return big.ok && small.ok ? 0 : 1;
}
