#pragma once
// Starting a helper program whose output the application reads: standard input on the null
// device (or a given descriptor), standard output and error onto the given descriptors, no other
// descriptor inherited, default signal dispositions and an empty mask (the application's own
// handlers and blocked signals must not leak into it), and a process group of its own so it can be
// ended with everything it started.

#include <sys/types.h>

namespace quellmoth {

// 0 with *pid set, or the errno value of what failed; nothing is started then. `in_fd` -1: the
// null device.
int spawn_piped(pid_t *pid, const char *path, char *const argv[], char *const envp[], int out_fd,
                int err_fd, int in_fd = -1);

}  // namespace quellmoth
