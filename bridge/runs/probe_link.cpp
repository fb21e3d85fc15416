#include "bridge/runs/probe_link.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "bridge/base/procs.h"
#include "bridge/base/test_hooks.h"
#include "bridge/runs/pty.h"

namespace {

int g_fd = -1;
pid_t g_child = 0;
uint64_t g_next_seq = 1;
// The first question the current child was asked: the ones before it went to children gone.
uint64_t g_first_seq = 1;
// Questions sent and not answered yet, and since when the oldest of them waits.
uint64_t g_unanswered = 0;
long long g_waiting_since_ms = 0;
// A replaced child that was killed in a wait of the kernel's and is reaped once it ends.
pid_t g_dying = 0;

// Tests make the child wait as a read of /proc can.
void test_stall() {
    const char *path = test_hook_probe_stall();
    if (!path || !*path) return;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
}

[[noreturn]] void child_main(int fd, pid_t parent) {
    // Nothing of the agent's is kept but the socket: a copy of a terminal's master would keep
    // its shell from the hangup the agent gives it by closing the master.
    if (dup2(fd, 3) != 3) _exit(0);
    fd = 3;
    close_range(4, ~0U, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != parent) _exit(0);
    // A session of its own puts it in a scheduling group of its own, as the shells are: in
    // the agent's, its work would take the loop's share of the processors.
    setsid();
    const int reset[] = {SIGINT, SIGTERM, SIGHUP, SIGCHLD};
    for (int sig : reset) signal(sig, SIG_DFL);
    signal(SIGPIPE, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (;;) {
        probe_question q;
        const ssize_t n = recv(fd, &q, sizeof q, 0);
        if (n == 0 || (n < 0 && errno != EINTR)) _exit(0);
        if (n != static_cast<ssize_t>(sizeof q)) continue;
        test_stall();
        const pty_waiter w = pty_find_stdin_waiter(q.shell, q.fg, q.tty_dev);
        const probe_answer a = {
            q.seq, q.slot, q.shell, w.value, w.via_dev_tty ? 1 : 0, static_cast<pid_t>(w.pid)};
        if (send(fd, &a, sizeof a, MSG_NOSIGNAL) < 0 && errno != EINTR) _exit(0);
    }
}

void reap_dying() {
    if (g_dying > 0 && waitpid(g_dying, nullptr, WNOHANG) != 0) g_dying = 0;
}

}  // namespace

bool probe_link_start() {
    reap_dying();
    if (g_fd >= 0) return true;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return false;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(sv[0]);
        close(sv[1]);
        return false;
    }
    if (pid == 0) {
        close(sv[0]);
        child_main(sv[1], parent);
    }
    close(sv[1]);
    fcntl(sv[0], F_SETFL, fcntl(sv[0], F_GETFL) | O_NONBLOCK);
    g_fd = sv[0];
    g_child = pid;
    g_first_seq = g_next_seq;
    g_unanswered = 0;
    return true;
}

void probe_link_stop() {
    if (g_fd < 0) return;
    close(g_fd);
    g_fd = -1;
    kill(g_child, SIGKILL);
    // A child killed in a wait of the kernel's ends once that wait gives up; it is not
    // waited for here.
    if (waitpid(g_child, nullptr, WNOHANG) == 0) {
        reap_dying();  // one still stuck from before stays a zombie: rare, and never waited on
        g_dying = g_child;
    }
    g_child = 0;
    g_unanswered = 0;
}

uint64_t probe_link_ask(int32_t slot, pid_t shell, pid_t fg, dev_t tty_dev) {
    if (g_fd < 0 && !probe_link_start()) return 0;
    const probe_question q = {g_next_seq, slot, shell, fg, tty_dev};
    if (send(g_fd, &q, sizeof q, MSG_DONTWAIT | MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof q))
        return 0;
    if (g_unanswered++ == 0) g_waiting_since_ms = procs_now_ms();
    return g_next_seq++;
}

bool probe_link_take(probe_answer *out) {
    if (g_fd < 0) return false;
    const ssize_t n = recv(g_fd, out, sizeof *out, MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(sizeof *out)) {
        if (g_unanswered > 0 && --g_unanswered > 0) g_waiting_since_ms = procs_now_ms();
        return true;
    }
    const bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
    if (gone || (g_unanswered > 0 && procs_now_ms() - g_waiting_since_ms >= PROBE_LINK_STUCK_MS))
        probe_link_stop();  // the next question starts another child
    return false;
}

bool probe_link_lost(uint64_t seq) {
    return g_fd < 0 || seq < g_first_seq;
}

int probe_link_fd() {
    return g_fd;
}
