#include "bridge/base/procs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

bool procs_read_stat(long pid, procs_stat *st) {
    char path[64], buf[512];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t r = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (r <= 0) return false;
    buf[r] = '\0';
    // The command name may hold blanks and parentheses; the fields resume after the last ')'.
    const char *p = std::strrchr(buf, ')');
    return p && std::sscanf(p + 1, " %c %ld %ld %ld", &st->state, &st->ppid, &st->pgrp,
                            &st->session) == 4;
}

long long procs_now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

size_t procs_session_members(pid_t sid, pid_t *out, size_t cap, bool with_zombies) {
    size_t n = 0;
    const long self = getpid();
    procs_each([&](long pid, const procs_stat &st) {
        if (st.session == sid && (st.state != 'Z' || (with_zombies && st.ppid == self)))
            out[n++] = static_cast<pid_t>(pid);
        return n < cap;
    });
    return n;
}

void procs_kill_session(pid_t sid, int sig) {
    kill(-sid, sig);
    kill(sid, sig);
    pid_t members[512];
    for (int round = 0; round < 4; round++) {
        const size_t n = procs_session_members(sid, members, 512, false);
        if (n == 0) break;
        for (size_t i = 0; i < n; i++) kill(members[i], sig);
    }
}

void procs_reap_session(pid_t sid, long long until_ms) {
    pid_t members[512];
    for (;;) {
        const size_t n = procs_session_members(sid, members, 512, true);
        for (size_t i = 0; i < n; i++) waitpid(members[i], nullptr, WNOHANG);
        if (n == 0 || procs_now_ms() >= until_ms) return;
        struct timespec ts = {0, 2 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
}
