#include "bridge/base/child.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>

#include <cstdlib>
#include <cstring>

extern char **environ;

pid_t child_spawn(const char *path, char *const argv[], char *const envp[], int in_fd, int out_fd,
                  int err_fd, int search_path) {
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    const int fds[3] = {in_fd, out_fd, err_fd};
    for (int target = 0; target < 3; target++) {
        if (fds[target] >= 0) posix_spawn_file_actions_adddup2(&fa, fds[target], target);
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    char *const *env = envp != nullptr ? envp : environ;
    const int rc = search_path ? posix_spawnp(&pid, path, &fa, &attr, argv, env)
                               : posix_spawn(&pid, path, &fa, &attr, argv, env);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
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
