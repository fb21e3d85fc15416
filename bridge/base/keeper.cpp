#include "bridge/base/keeper.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bridge/base/procs.h"

namespace {

// The keeper gives up on processes it cannot end after this long.
const int kKeeperSweepMs = 5000;

// The list, kept here too so that a keeper started again (the first one was killed) gets it.
pid_t *g_ids = nullptr;
size_t g_len = 0, g_cap = 0;
int g_link = -1;  // the agent's end of the link; -1 until the keeper runs
pid_t g_keeper = 0;
int g_files_fd = -1;  // the folder whose files the keeper deletes, or -1
char g_files_prefix[KEEPER_PREFIX_MAX + 1];

// The records on the link: a bare int32 adds (> 0) or removes (< 0) a process id; this one
// names the files to delete, with the folder's descriptor passed alongside (none: forget).
struct files_record {
    int32_t kind;  // 0
    char prefix[KEEPER_PREFIX_MAX + 1];
};

bool tracked(const pid_t *ids, size_t n, long id) {
    for (size_t i = 0; i < n; i++) {
        if (ids[i] == id) return true;
    }
    return false;
}

// Kills every process in a tracked session or group until none is left (zombies do not
// count: their new parent reaps them).
void keeper_sweep(const pid_t *ids, size_t n) {
    const long long until = procs_now_ms() + kKeeperSweepMs;
    for (;;) {
        for (size_t i = 0; i < n; i++) kill(-ids[i], SIGKILL);
        bool found = false;
        procs_each([&](long pid, const procs_stat &st) {
            if (st.state != 'Z' && (tracked(ids, n, st.pgrp) || tracked(ids, n, st.session))) {
                kill(static_cast<pid_t>(pid), SIGKILL);
                found = true;
            }
            return true;
        });
        if (!found || procs_now_ms() >= until) return;
        struct timespec ts = {0, 5 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
}

// Deletes the regular files of the folder whose names start with `prefix`; never follows a
// link, since the names are looked up in the folder itself.
void keeper_delete_files(int dir_fd, const char *prefix) {
    DIR *d = fdopendir(dir_fd);
    if (!d) {
        close(dir_fd);
        return;
    }
    // The descriptor shares its position with the agent's copies, which may have read it.
    rewinddir(d);
    const size_t n = std::strlen(prefix);
    while (struct dirent *de = readdir(d)) {
        struct stat st;
        if (n > 0 && std::strncmp(de->d_name, prefix, n) == 0 &&
            fstatat(dirfd(d), de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(dirfd(d), de->d_name, 0);
    }
    closedir(d);
}

// One record from the link: its size (0 at the link's end, -1 on error), with a descriptor it
// carried in *fd_out (else -1).
ssize_t keeper_receive(int link, void *buf, size_t cap, int *fd_out) {
    *fd_out = -1;
    struct iovec iov = {buf, cap};
    alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    struct msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t r = recvmsg(link, &msg, MSG_CMSG_CLOEXEC);
    for (struct cmsghdr *c = r > 0 ? CMSG_FIRSTHDR(&msg) : nullptr; c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
            c->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(fd_out, CMSG_DATA(c), sizeof(int));
    }
    return r;
}

// The keeper's life: a session of its own (no terminal's signals, no group kill aimed at the
// agent reaches it), no descriptor of the agent's but the link, the list read until the agent's
// end closes.
[[noreturn]] void keeper_main(int link) {
    setsid();
    // Out of the way first: an agent started with a standard descriptor closed has its link
    // there.
    const int high = fcntl(link, F_DUPFD, 10);
    if (high < 0) _exit(1);
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3; fd++) {
        if (null_fd >= 0) dup2(null_fd, fd);
    }
    link = 3;
    dup2(high, link);
    if (syscall(SYS_close_range, 4u, ~0u, 0u) != 0) {
        const long max = sysconf(_SC_OPEN_MAX);
        for (int fd = 4; fd < (max > 0 && max < 65536 ? max : 65536); fd++) close(fd);
    }
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    static const int ignored[] = {SIGINT,  SIGHUP,  SIGPIPE, SIGTERM,
                                  SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};
    for (int sig : ignored) sigaction(sig, &ign, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    pid_t *ids = nullptr;
    size_t n = 0, cap = 0;
    int files_fd = -1;
    char files_prefix[KEEPER_PREFIX_MAX + 1] = "";
    for (;;) {
        files_record buf{};
        int fd = -1;
        const ssize_t r = keeper_receive(link, &buf, sizeof buf, &fd);
        if (r < 0 && errno == EINTR) continue;
        if (r == static_cast<ssize_t>(sizeof buf) && buf.kind == 0) {
            if (files_fd >= 0) close(files_fd);
            files_fd = fd;
            std::memcpy(files_prefix, buf.prefix, sizeof files_prefix);
            files_prefix[KEEPER_PREFIX_MAX] = '\0';
            continue;
        }
        if (fd >= 0) close(fd);
        int32_t rec = 0;
        if (r != static_cast<ssize_t>(sizeof rec)) break;
        std::memcpy(&rec, &buf, sizeof rec);
        const pid_t id = rec < 0 ? -rec : rec;
        if (rec > 0 && !tracked(ids, n, id)) {
            if (n == cap) {
                cap = cap ? 2 * cap : 32;
                auto *grown = static_cast<pid_t *>(std::realloc(ids, cap * sizeof *ids));
                if (!grown) continue;
                ids = grown;
            }
            ids[n++] = id;
        } else if (rec < 0) {
            for (size_t i = 0; i < n; i++) {
                if (ids[i] == id) ids[i] = ids[--n];
            }
        }
    }
    keeper_sweep(ids, n);
    // Only now: a shell still alive could be about to read one of them.
    if (files_fd >= 0) keeper_delete_files(files_fd, files_prefix);
    _exit(0);
}

bool send_files_record() {
    files_record rec{};
    std::memcpy(rec.prefix, g_files_prefix, sizeof rec.prefix);
    struct iovec iov = {&rec, sizeof rec};
    alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    struct msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    if (g_files_fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        struct cmsghdr *c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &g_files_fd, sizeof(int));
    }
    for (;;) {
        if (sendmsg(g_link, &msg, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof rec)) return true;
        if (errno != EINTR) return false;
    }
}

bool send_record(int32_t rec) {
    for (;;) {
        if (send(g_link, &rec, sizeof rec, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof rec))
            return true;
        if (errno != EINTR) return false;
    }
}

// Starts a keeper when none runs and hands it the whole list. False without one.
bool keeper_ready() {
    if (g_link >= 0) return true;
    int link[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link) != 0) return false;
    // Its handlers are the agent's: blocked until the keeper has replaced them.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &old);
    const pid_t pid = fork();
    if (pid == 0) {
        close(link[0]);
        keeper_main(link[1]);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    close(link[1]);
    if (pid < 0) {
        close(link[0]);
        return false;
    }
    g_link = link[0];
    g_keeper = pid;
    for (size_t i = 0; i < g_len; i++) {
        if (!send_record(g_ids[i])) break;
    }
    if (g_files_fd >= 0) send_files_record();
    return true;
}

// Sends one record (a process id, or the files when rec is 0), starting a new keeper once when
// the link is broken (the keeper died).
void keeper_send(int32_t rec) {
    for (int tries = 0; tries < 2; tries++) {
        if (!keeper_ready()) return;
        if (rec != 0 ? send_record(rec) : send_files_record()) return;
        close(g_link);
        g_link = -1;
        waitpid(g_keeper, nullptr, WNOHANG);
    }
}

}  // namespace

void keeper_track(pid_t id) {
    if (id <= 0 || tracked(g_ids, g_len, id)) return;
    if (g_len == g_cap) {
        const size_t cap = g_cap ? 2 * g_cap : 32;
        auto *grown = static_cast<pid_t *>(std::realloc(g_ids, cap * sizeof *g_ids));
        if (!grown) return;
        g_ids = grown;
        g_cap = cap;
    }
    g_ids[g_len++] = id;
    keeper_send(static_cast<int32_t>(id));
}

void keeper_untrack(pid_t id) {
    bool found = false;
    for (size_t i = 0; i < g_len; i++) {
        if (g_ids[i] == id) {
            g_ids[i] = g_ids[--g_len];
            found = true;
            break;
        }
    }
    if (found && g_link >= 0) keeper_send(-static_cast<int32_t>(id));
}

void keeper_clean_files(int dir_fd, const char *prefix) {
    if (g_files_fd >= 0) close(g_files_fd);
    g_files_fd = dir_fd >= 0 ? fcntl(dir_fd, F_DUPFD_CLOEXEC, 3) : -1;
    std::memset(g_files_prefix, 0, sizeof g_files_prefix);
    if (g_files_fd >= 0) std::strncpy(g_files_prefix, prefix, KEEPER_PREFIX_MAX);
    // A keeper is started for it: the files must not outlive a killed agent.
    if (g_files_fd >= 0 || g_link >= 0) keeper_send(0);
}
