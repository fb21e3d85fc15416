#include "bridge/runs/pty_launch.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "bridge/base/child.h"
#include "bridge/base/landlock.h"
#include "bridge/base/shells.h"

namespace {

const size_t kStackSize = 64 * 1024;

// What one child reads until its exec. `tid` is set by the kernel when the child starts and
// cleared (0) when it executes or ends: from then on nothing here is used.
struct launch {
    volatile pid_t tid;
    pid_t agent;
    int master;
    int jail_fd;
    bool norc;
    bool has_cwd;
    char slave[128];
    char shell[PATH_MAX];
    char cwd[PATH_MAX];
    alignas(16) unsigned char stack[kStackSize];
};

launch **g_pending = nullptr;
size_t g_pending_len = 0, g_pending_cap = 0;

bool copy(char *dst, size_t cap, const char *src) {
    size_t n = std::strlen(src);
    if (n >= cap) return false;
    std::memcpy(dst, src, n + 1);
    return true;
}

// The child, in the agent's memory: system calls only, no allocation, nothing written outside
// its own stack but the errno of a call that failed, after which it ends at once. Not
// instrumented by a sanitizer, whose bookkeeping would be the agent's.
__attribute__((no_sanitize_address)) int child_main(void *arg) {
    const launch *l = static_cast<const launch *>(arg);
    child_die_with_parent(l->agent);
    for (int sig = 1; sig < NSIG; sig++) {
        if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(l->master);
    int slave = -1;
    if (setsid() < 0 || (slave = open(l->slave, O_RDWR)) < 0 || ioctl(slave, TIOCSCTTY, 0) < 0 ||
        dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0 ||
        (l->has_cwd && chdir(l->cwd) < 0) || (l->jail_fd >= 0 && landlock_enter(l->jail_fd) < 0))
        _exit(127);
    if (slave > 2) close(slave);
    const char *argv[4] = {l->shell, nullptr, nullptr, nullptr};
    if (l->norc) {
        argv[1] = "--norc";
        argv[2] = "--noprofile";
    }
    execv(l->shell, const_cast<char *const *>(argv));
    _exit(127);
}

bool done(const launch *l) {
    return __atomic_load_n(&l->tid, __ATOMIC_ACQUIRE) == 0;
}

}  // namespace

pid_t pty_launch(const pty_launch_args *a) {
    pty_launch_sweep();
    if (g_pending_len == g_pending_cap) {
        size_t cap = g_pending_cap ? 2 * g_pending_cap : 16;
        launch **p = static_cast<launch **>(std::realloc(g_pending, cap * sizeof *p));
        if (!p) {
            errno = ENOMEM;
            return -1;
        }
        g_pending = p;
        g_pending_cap = cap;
    }
    launch *l = static_cast<launch *>(std::malloc(sizeof(launch)));
    if (!l) {
        errno = ENOMEM;
        return -1;
    }
    l->tid = -1;
    l->agent = getpid();
    l->master = a->master;
    l->jail_fd = a->jail_fd;
    l->norc = shell_wants_norc(a->shell) != 0;
    l->has_cwd = a->cwd && *a->cwd;
    if (!copy(l->slave, sizeof l->slave, a->slave) || !copy(l->shell, sizeof l->shell, a->shell) ||
        (l->has_cwd && !copy(l->cwd, sizeof l->cwd, a->cwd))) {
        std::free(l);
        errno = ENAMETOOLONG;
        return -1;
    }
    pid_t pid = clone(child_main, l->stack + kStackSize,
                      CLONE_VM | CLONE_CHILD_SETTID | CLONE_CHILD_CLEARTID | SIGCHLD, l, nullptr,
                      nullptr, const_cast<pid_t *>(&l->tid));
    if (pid < 0) {
        int e = errno;
        std::free(l);
        errno = e;
        return -1;
    }
    g_pending[g_pending_len++] = l;
    return pid;
}

size_t pty_launch_sweep() {
    size_t kept = 0;
    for (size_t i = 0; i < g_pending_len; i++) {
        if (done(g_pending[i])) {
            std::free(g_pending[i]);
        } else {
            g_pending[kept++] = g_pending[i];
        }
    }
    g_pending_len = kept;
    return kept;
}
