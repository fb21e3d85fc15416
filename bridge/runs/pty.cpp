#include "bridge/runs/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/keeper.h"
#include "bridge/base/procs.h"
#include "bridge/base/shells.h"
#include "bridge/base/toolpath.h"
#include "bridge/runs/jail.h"
#include "bridge/runs/pty_launch.h"

namespace {

const int kCloseWaitMs = 2000;
// A pass over /proc costs milliseconds on a busy machine; while shells are being torn down
// the loop makes one at most this often.
const int kSweepIntervalMs = 10;
// While steps run, a pass waits until a pending session is this old, and comes at most this
// often: under a burst of runs the shells' teardown would otherwise hold the loop for a pass
// every few milliseconds.
const int kSweepDeferMs = 100;
const int kWriteWaitMs = 1000;

int map_spawn_errno(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR:
            return ENOENT;
        case EMFILE:
        case ENFILE:
            return EMFILE;
        case EACCES:
        case EPERM:
            return EACCES;
        case ENOMEM:
        case EAGAIN:
            return ENOMEM;
        default:
            return EIO;
    }
}

// 0 when `path` is of the kind (a regular file or a folder) and may be executed or entered;
// otherwise the errno value.
int usable(const char *path, mode_t kind) {
    struct stat st;
    if (stat(path, &st) != 0) return errno;
    if ((st.st_mode & S_IFMT) != kind) return kind == S_IFDIR ? ENOTDIR : EACCES;
    return access(path, X_OK) == 0 ? 0 : errno;
}

// Echo is off before the shell starts, so not even the first line, typed before its own
// stty has run, comes back as an echo to be skipped. The local modes it leaves go to *lflag.
int terminal_echo_off(int master, uint32_t *lflag) {
    struct termios tio;
    if (tcgetattr(master, &tio) < 0) return -1;
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    *lflag = static_cast<uint32_t>(tio.c_lflag);
    return tcsetattr(master, TCSANOW, &tio);
}

// The agent's environment, which every shell inherits: pagers that never wait for a key.
void set_shell_environment() {
    static const char *const pagers[] = {"PAGER", "GH_PAGER", "GIT_PAGER", "MANPAGER",
                                         "SYSTEMD_PAGER"};
    for (const char *name : pagers) setenv(name, "cat", 1);
    setenv("AWS_PAGER", "", 1);
    setenv("PS1", "", 1);
    setenv("PS2", "", 1);
    // No history: a wrapper typed into the shell holds the device token, and bash saves its
    // history when the terminal hangs up (an agent that dies mid-step).
    setenv("HISTFILE", "", 1);
}

// Orphans of a shell's session are re-parented to the agent, so that pty_close can reap them
// instead of leaving zombies with a parent that never waits.
void become_subreaper() {
    static bool done = false;
    if (done) return;
    done = true;
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

// Shells handed to pty_discard whose sessions are not gone yet.
struct grave {
    pid_t sid;
    bool reaped;  // the shell itself was waited for
    long long since_ms;
};
grave *g_graves = nullptr;
size_t g_graves_len = 0, g_graves_cap = 0;
long long g_last_sweep_ms = 0;

// One pass over /proc for every pending session: members are killed, and the ones that are
// the agent's (re-parented orphans) reaped once they are zombies. Marks in `seen` the graves
// that still have members. A process's session is asked with getsid, not read from its stat
// file: reading that waits while the process is in an exec, which under a burst of runs many
// shells are, and the pass held the loop for up to a tenth of a second.
void sweep_graves(bool *seen) {
    procs_each_pid([&](long pid) {
        const pid_t sid = getsid(static_cast<pid_t>(pid));
        if (sid <= 0) return true;
        for (size_t i = 0; i < g_graves_len; i++) {
            if (sid != g_graves[i].sid) continue;
            seen[i] = true;
            kill(static_cast<pid_t>(pid), SIGKILL);
            waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
            break;
        }
        return true;
    });
}

}  // namespace

int pty_map_wait_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return -1;
}

void pty_init(pty_handle *h) {
    h->pid = 0;
    h->master = -1;
    h->running = 0;
    h->exit_code = 0;
    h->killed = 0;
    h->tty_dev = 0;
    h->base_lflag = 0;
}

int pty_spawn(pty_handle *h, const char *shell, const char *cwd) {
    pty_init(h);
    path_prepend_tool_dirs();
    become_subreaper();
    if (!shell || !*shell) shell = shell_find(nullptr);
    // Checked here rather than reported back by the child: the loop does not wait for the exec.
    int e = usable(shell, S_IFREG);
    if (e == 0 && cwd && *cwd) e = usable(cwd, S_IFDIR);
    if (e != 0) {
        errno = map_spawn_errno(e);
        return -1;
    }
    const int jail_fd = jail_ruleset_for(shell);
    if (jail_fd == -2) {
        errno = map_spawn_errno(errno);
        return -1;
    }

    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        errno = map_spawn_errno(errno);
        return -1;
    }
    char slave_name[128];
    struct stat slave_st;
    uint32_t lflag = 0;
    struct winsize ws = {};
    ws.ws_col = PTY_COLS;
    ws.ws_row = PTY_ROWS;
    if (grantpt(master) < 0 || unlockpt(master) < 0 ||
        ptsname_r(master, slave_name, sizeof slave_name) != 0 || stat(slave_name, &slave_st) < 0 ||
        ioctl(master, TIOCSWINSZ, &ws) < 0 || terminal_echo_off(master, &lflag) < 0) {
        int e = errno;
        close(master);
        errno = map_spawn_errno(e);
        return -1;
    }
    set_shell_environment();

    // Neither fork, whose copy of the agent's page tables a busy machine stretches to
    // milliseconds of the loop, nor posix_spawn, whose vfork waits for the child's exec: the
    // child shares the agent's memory until its exec and is not waited for. What it could not
    // check before the start ends it with 127, which the run sees as a shell that exited
    // before its begin marker. A jail is entered last, after the terminal and the folder were
    // opened, and a shell that cannot enter it never runs.
    const pty_launch_args args = {slave_name, shell, cwd, master, jail_fd};
    // The agent's handlers must not run in the child before it has reset them.
    sigset_t all, old_mask;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &old_mask);
    pid_t pid = pty_launch(&args);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (pid < 0) {
        int e = errno;
        close(master);
        errno = map_spawn_errno(e);
        return -1;
    }
    // Its session outlives the shell when a job of it ignores the hangup.
    keeper_track(pid);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    h->pid = pid;
    h->master = master;
    h->running = 1;
    h->tty_dev = slave_st.st_rdev;
    h->base_lflag = lflag;
    return 0;
}

long pty_read(pty_handle *h, void *buf, size_t cap) {
    if (h->master < 0 || cap == 0) return 0;
    ssize_t r;
    do {
        r = read(h->master, buf, cap);
    } while (r < 0 && errno == EINTR);
    return r > 0 ? static_cast<long>(r) : 0;
}

static bool shell_gone(const pty_handle *h) {
    if (!h->running) return true;
    siginfo_t info;
    info.si_pid = 0;
    return waitid(P_PID, (id_t)h->pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

int pty_write_all(pty_handle *h, const void *data, size_t len) {
    if (h->master < 0 || shell_gone(h)) {
        errno = EPIPE;
        return -1;
    }
    const uint8_t *p = static_cast<const uint8_t *>(data);
    size_t done = 0;
    long long until = procs_now_ms() + kWriteWaitMs;
    while (done < len) {
        ssize_t w = write(h->master, p + done, len - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN) {
            // EIO on a master means the terminal has no reader left: the shell is gone.
            errno = (errno == EIO || errno == EPIPE) ? EPIPE : EIO;
            return -1;
        }
        long long left = until - procs_now_ms();
        if (left <= 0) {
            errno = done ? EIO : EPIPE;
            return -1;
        }
        struct pollfd pfd = {h->master, POLLOUT, 0};
        poll(&pfd, 1, static_cast<int>(left));
    }
    return 0;
}

size_t pty_input_convert(uint8_t *out, const uint8_t *in, size_t n) {
    size_t o = 0;
    for (size_t i = 0; i < n; i++) {
        if (in[i] == '\r' && i + 1 < n && in[i + 1] == '\n') {
            out[o++] = '\r';
            i++;
        } else if (in[i] == '\n') {
            out[o++] = '\r';
        } else {
            out[o++] = in[i];
        }
    }
    return o;
}

int pty_write_input(pty_handle *h, const void *data, size_t len) {
    const uint8_t *in = static_cast<const uint8_t *>(data);
    uint8_t chunk[PTY_WRITE_CHUNK];
    size_t i = 0;
    while (i < len) {
        // A block of input never converts to more bytes than it holds; a CR LF pair is never
        // split between two blocks, so the block may take one byte more than the chunk.
        size_t n = len - i < static_cast<size_t>(PTY_WRITE_CHUNK)
                       ? len - i
                       : static_cast<size_t>(PTY_WRITE_CHUNK);
        size_t extra = (in[i + n - 1] == '\r' && i + n < len && in[i + n] == '\n') ? 1 : 0;
        size_t out = pty_input_convert(chunk, in + i, n - extra);
        if (extra) chunk[out++] = '\r';
        if (pty_write_all(h, chunk, out) < 0) return -1;
        i += n + extra;
    }
    return 0;
}

int pty_signal(pty_handle *h, int sig) {
    if (h->pid <= 0) return 0;
    // The shell's own group and the shell; what else runs in its session (jobs have groups
    // of their own) is found when the handle is closed or discarded.
    kill(-h->pid, sig);
    if (h->running) kill(h->pid, sig);
    if (sig == SIGKILL) h->killed = 1;
    return 1;
}

int pty_poll_exit(pty_handle *h, int *code) {
    if (h->pid <= 0 || !h->running) return 0;
    int status;
    pid_t r = waitpid(h->pid, &status, WNOHANG);
    if (r != h->pid) return 0;
    h->running = 0;
    h->exit_code = pty_map_wait_status(status);
    *code = h->exit_code;
    return 1;
}

int pty_close(pty_handle *h) {
    int code = 0;
    if (h->master >= 0) {
        // Closing the master hangs up the terminal: the shell gets SIGHUP.
        close(h->master);
        h->master = -1;
    }
    if (h->pid > 0) {
        long long until = procs_now_ms() + kCloseWaitMs;
        if (h->running) {
            int status;
            for (;;) {
                // A killed shell ends at once: wait for it rather than poll.
                pid_t r = waitpid(h->pid, &status, h->killed ? 0 : WNOHANG);
                if (r == h->pid) {
                    code = pty_map_wait_status(status);
                    break;
                }
                if (r < 0 || procs_now_ms() >= until) {
                    procs_kill_session(h->pid, SIGKILL);
                    if (r == 0 && waitpid(h->pid, &status, 0) == h->pid)
                        code = pty_map_wait_status(status);
                    break;
                }
                struct timespec ts = {0, 2 * 1000 * 1000};
                nanosleep(&ts, nullptr);
            }
            h->running = 0;
        }
        // Whatever the shell left running in its session ends here.
        procs_kill_session(h->pid, SIGKILL);
        keeper_untrack(h->pid);
        procs_reap_session(h->pid, procs_now_ms() + kCloseWaitMs);
    }
    pty_init(h);
    return code;
}

void pty_discard(pty_handle *h) {
    if (h->master >= 0) {
        close(h->master);
        h->master = -1;
    }
    if (h->pid > 0) {
        pty_signal(h, SIGKILL);
        if (g_graves_len == g_graves_cap) {
            size_t cap = g_graves_cap ? 2 * g_graves_cap : 16;
            grave *g = static_cast<grave *>(std::realloc(g_graves, cap * sizeof *g));
            if (!g) {
                pty_close(h);  // no room to defer it: done here
                return;
            }
            g_graves = g;
            g_graves_cap = cap;
        }
        g_graves[g_graves_len++] = {h->pid, !h->running, procs_now_ms()};
    }
    pty_init(h);
}

size_t pty_reap_pending(int steps_running) {
    pty_launch_sweep();
    if (g_graves_len == 0) return 0;
    long long oldest = g_graves[0].since_ms;
    for (size_t i = 0; i < g_graves_len; i++) {
        grave *g = &g_graves[i];
        if (!g->reaped && waitpid(g->sid, nullptr, WNOHANG) != 0) g->reaped = true;
        if (g->since_ms < oldest) oldest = g->since_ms;
    }
    long long now = procs_now_ms();
    if (now - g_last_sweep_ms < kSweepIntervalMs) return g_graves_len;
    if (steps_running && (now - oldest < kSweepDeferMs || now - g_last_sweep_ms < kSweepDeferMs))
        return g_graves_len;
    g_last_sweep_ms = now;
    bool seen_small[64] = {};
    bool *seen = g_graves_len <= 64 ? seen_small
                                    : static_cast<bool *>(std::calloc(g_graves_len, sizeof(bool)));
    if (!seen) return g_graves_len;
    sweep_graves(seen);
    size_t kept = 0;
    for (size_t i = 0; i < g_graves_len; i++) {
        const grave g = g_graves[i];
        bool done = (g.reaped && !seen[i]) || now - g.since_ms >= kCloseWaitMs;
        if (!done) {
            g_graves[kept++] = g;
        } else {
            keeper_untrack(g.sid);
        }
    }
    g_graves_len = kept;
    if (seen != seen_small) std::free(seen);
    return kept;
}

void pty_reap_all() {
    long long until = procs_now_ms() + kCloseWaitMs;
    while (pty_reap_pending() > 0 && procs_now_ms() < until) {
        struct timespec ts = {0, 2 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
}

int pty_pollable_descriptor(const pty_handle *h) {
    return h->master;
}
