// Who waits on a shell's terminal, from /proc: the terminal's foreground process group, and
// for each of its processes among the shell's descendants the system call it is blocked in
// and the descriptor that call reads.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/procs.h"
#include "bridge/runs/pty.h"

namespace {

// Processes of one shell looked at, at most: a probe pass must stay cheap.
const size_t kMaxProcs = 256;

bool is_read_call(long nr) {
    return nr == SYS_read || nr == SYS_readv || nr == SYS_pread64 || nr == SYS_preadv
#ifdef SYS_preadv2
           || nr == SYS_preadv2
#endif
        ;
}

// Calls that wait on several descriptors, whose set cannot be read from outside.
bool is_wait_call(long nr) {
    return
#ifdef SYS_poll
        nr == SYS_poll ||
#endif
#ifdef SYS_select
        nr == SYS_select ||
#endif
#ifdef SYS_epoll_wait
        nr == SYS_epoll_wait ||
#endif
#ifdef SYS_epoll_pwait2
        nr == SYS_epoll_pwait2 ||
#endif
        nr == SYS_ppoll || nr == SYS_pselect6 || nr == SYS_epoll_pwait;
}

// The whole of a small /proc file, NUL-terminated; false when it cannot be read.
bool read_small(const char *path, char *buf, size_t cap) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n = read(fd, buf, cap - 1);
    close(fd);
    if (n <= 0) return false;
    buf[n] = '\0';
    return true;
}

// The system call the process is blocked in and its first argument; false when it runs or
// its calls cannot be seen.
bool blocked_call(long pid, long *nr, unsigned long *arg0) {
    char path[64], text[256];
    std::snprintf(path, sizeof path, "/proc/%ld/syscall", pid);
    if (!read_small(path, text, sizeof text)) return false;
    char *end;
    *nr = std::strtol(text, &end, 10);
    if (end == text || *nr < 0) return false;
    *arg0 = std::strtoul(end, nullptr, 16);
    return true;
}

// The device a descriptor of the process is open on; 0 when it is not a character device.
dev_t fd_device(long pid, unsigned long fd) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/fd/%lu", pid, fd);
    struct stat st;
    return stat(path, &st) == 0 && S_ISCHR(st.st_mode) ? st.st_rdev : 0;
}

// Appends the children of every thread of `pid` to list (up to cap); the new length.
size_t add_children(long pid, long *list, size_t len, size_t cap) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/task", pid);
    DIR *d = opendir(path);
    if (!d) return len;
    char text[4096];
    while (struct dirent *de = readdir(d)) {
        if (de->d_name[0] < '0' || de->d_name[0] > '9') continue;
        char file[96];
        int n = std::snprintf(file, sizeof file, "/proc/%ld/task/%s/children", pid, de->d_name);
        if (n < 0 || static_cast<size_t>(n) >= sizeof file || !read_small(file, text, sizeof text))
            continue;
        char *p = text;
        while (len < cap) {
            char *end;
            long child = std::strtol(p, &end, 10);
            if (end == p) break;
            list[len++] = child;
            p = end;
        }
    }
    closedir(d);
    return len;
}

}  // namespace

pty_waiter pty_find_stdin_waiter(long shell, pid_t fg, dev_t tty_dev) {
    pty_waiter w = {0, 0, false};
    if (shell <= 0 || fg <= 0) return w;
    const dev_t dev_tty = makedev(5, 0);
    long *procs = static_cast<long *>(std::malloc(kMaxProcs * sizeof(long)));
    if (!procs) return w;
    size_t len = add_children(shell, procs, 0, kMaxProcs);
    for (size_t i = 0; i < len && w.value != 1; i++) {
        const long pid = procs[i];
        len = add_children(pid, procs, len, kMaxProcs);
        procs_stat st;
        if (!procs_read_stat(pid, &st) || st.pgrp != fg || st.state != 'S') continue;
        long nr;
        unsigned long arg0;
        if (!blocked_call(pid, &nr, &arg0)) continue;
        if (is_read_call(nr)) {
            const dev_t d = fd_device(pid, arg0);
            if (d != 0 && (d == tty_dev || d == dev_tty)) w = {1, pid, d == dev_tty};
        } else if (w.value == 0 && is_wait_call(nr) && fd_device(pid, 0) == tty_dev) {
            w = {2, pid, false};
        }
    }
    std::free(procs);
    return w;
}

pid_t pty_foreground_group(const pty_handle *h) {
    if (h->master < 0 || h->pid <= 0 || !h->running) return 0;
    const pid_t fg = tcgetpgrp(h->master);
    return fg > 0 ? fg : 0;
}

int pty_password_prompt(const pty_handle *h, bool via_dev_tty) {
    struct termios tio;
    if (tcgetattr(h->master, &tio) != 0 || (tio.c_lflag & ECHO)) return 0;
    // Password prompts clear the echo modes; the shells here run with echo off already, so
    // what tells them is the other echo modes they clear as well, or their reading the
    // terminal through /dev/tty rather than through their standard input.
    const tcflag_t echo_modes = ECHOE | ECHOK | ECHONL;
    const bool cleared = (h->base_lflag & echo_modes & ~tio.c_lflag) != 0;
    return (h->base_lflag & ECHO) || cleared || via_dev_tty ? 1 : 0;
}

namespace {

pty_waiter find_waiter(const pty_handle *h) {
    return pty_find_stdin_waiter(h->pid, pty_foreground_group(h), h->tty_dev);
}

}  // namespace

int pty_query_stdin_waiter(const pty_handle *h, int *value, int *password) {
    *password = 0;
    const pty_waiter w = find_waiter(h);
    *value = w.value;
    if (w.value != 0) *password = pty_password_prompt(h, w.via_dev_tty);
    return 0;
}

size_t pty_describe_stdin_waiter(const pty_handle *h, char *buf, size_t cap) {
    if (cap == 0) return 0;
    buf[0] = '\0';
    const pty_waiter w = find_waiter(h);
    if (w.value == 0) return 0;
    char path[64], name[64];
    std::snprintf(path, sizeof path, "/proc/%ld/comm", w.pid);
    if (!read_small(path, name, sizeof name)) return 0;
    name[std::strcspn(name, "\n")] = '\0';
    int n = std::snprintf(buf, cap, "%s (pid %ld)", name, w.pid);
    if (n < 0 || static_cast<size_t>(n) >= cap) {
        buf[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n);
}
