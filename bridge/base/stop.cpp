#include "bridge/base/stop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <cerrno>

#include "bridge/base/procs.h"

namespace {

int g_pipe[2] = {-1, -1};
pid_t g_agent = 0;
bool g_stopped = false;

void on_stop_signal(int) {
    // A child between its fork and its exec still has this handler: the pipe is the agent's.
    if (getpid() != g_agent) return;
    const int saved = errno;
    const char byte = 1;
    ssize_t r = write(g_pipe[1], &byte, 1);
    static_cast<void>(r);  // a full pipe already says it
    errno = saved;
}

}  // namespace

void stop_install() {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_agent = getpid();
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

int stop_fd() {
    return g_pipe[0];
}

bool stop_requested() {
    if (!g_stopped && g_pipe[0] >= 0) {
        char byte;
        g_stopped = read(g_pipe[0], &byte, 1) == 1;
    }
    return g_stopped;
}

int stop_poll_one(struct pollfd *pfd, int timeout_ms) {
    struct pollfd fds[2] = {*pfd, {g_pipe[0], POLLIN, 0}};
    int r;
    do {
        r = poll(fds, 2, timeout_ms);
    } while (r < 0 && errno == EINTR && !stop_requested());
    if (stop_requested()) return 0;
    pfd->revents = fds[0].revents;
    return r < 0 ? r : (fds[0].revents ? 1 : 0);
}

void stop_sleep_ms(long ms) {
    const long long until = procs_now_ms() + ms;
    for (long long left = ms; left > 0 && !stop_requested(); left = until - procs_now_ms()) {
        struct pollfd none = {-1, 0, 0};
        stop_poll_one(&none, static_cast<int>(left < 1000 ? left : 1000));
    }
}
