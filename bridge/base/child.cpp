#include "bridge/base/child.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <cstdlib>
#include <cstring>

extern char **environ;

namespace {

// The child side after fork, async-signal-safe calls only: the parent may have other threads
// (the tool probe's). An exec that fails sends its errno through `report`.
[[noreturn]] void exec_child(const char *path, char *const argv[], char *const envp[],
                             const int fds[3], int search_path, bool session, pid_t parent,
                             int report) {
    child_die_with_parent(parent);
    if (session ? setsid() < 0 : setpgid(0, 0) < 0) _exit(127);
    // A descriptor moved onto a lower slot first would be overwritten by a later dup2.
    int moved[3];
    for (int target = 0; target < 3; target++) {
        moved[target] = fds[target] >= 0 ? fcntl(fds[target], F_DUPFD_CLOEXEC, 3) : -1;
        if (fds[target] >= 0 && moved[target] < 0) _exit(127);
    }
    for (int target = 0; target < 3; target++) {
        if (moved[target] >= 0 && dup2(moved[target], target) < 0) _exit(127);
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; sig++) {
        if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (search_path) {
        execvpe(path, argv, envp);
    } else {
        execve(path, argv, envp);
    }
    const int e = errno;
    while (write(report, &e, sizeof e) < 0 && errno == EINTR) {
    }
    _exit(127);
}

pid_t spawn(const char *path, char *const argv[], char *const envp[], int in_fd, int out_fd,
            int err_fd, int search_path, bool session) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const int fds[3] = {in_fd, out_fd, err_fd};
    char *const *env = envp != nullptr ? envp : environ;
    // Signals stay blocked until the child has reset their handlers: a handler of the
    // parent's must not run in the child.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        exec_child(path, argv, env, fds, search_path, session, parent, report[1]);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return -1;
    }
    // The pipe closes at the exec; an errno arrives only when there was none.
    int e = 0;
    ssize_t r;
    while ((r = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (r > 0) {
        child_wait(pid);
        return -1;
    }
    return pid;
}

}  // namespace

pid_t child_spawn(const char *path, char *const argv[], char *const envp[], int in_fd, int out_fd,
                  int err_fd, int search_path) {
    return spawn(path, argv, envp, in_fd, out_fd, err_fd, search_path, false);
}

pid_t child_spawn_session(const char *path, char *const argv[], char *const envp[], int in_fd,
                          int out_fd, int err_fd) {
    return spawn(path, argv, envp, in_fd, out_fd, err_fd, 0, true);
}

void child_die_with_parent(pid_t parent) {
    // The parent may have ended before the signal was armed: then none would come.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
}

int child_wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

char **child_environment_with(const char *assignment) {
    const char *eq = std::strchr(assignment, '=');
    const size_t name_len = eq != nullptr ? static_cast<size_t>(eq - assignment) : 0;
    size_t n = 0;
    while (environ != nullptr && environ[n] != nullptr) n++;
    char **env = static_cast<char **>(std::calloc(n + 2, sizeof(char *)));
    if (env == nullptr) return nullptr;
    size_t k = 0;
    for (size_t i = 0; i < n; i++) {
        if (std::strncmp(environ[i], assignment, name_len) == 0 && environ[i][name_len] == '=')
            continue;
        env[k++] = environ[i];
    }
    env[k++] = const_cast<char *>(assignment);
    env[k] = nullptr;
    return env;
}
