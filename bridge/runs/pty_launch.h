#pragma once
// Starting a shell's process without copying the agent: the child shares the agent's memory
// until its exec (clone with CLONE_VM, not waited for), so a start costs the loop tens of
// microseconds instead of a fork's copy of its page tables, which a busy machine stretches to
// milliseconds. The child reads only its own copies of the texts it needs, on a stack of its
// own, both freed once the kernel reports its exec or its end.

#include <sys/types.h>

#include <cstddef>

struct pty_launch_args {
    const char *slave;  // the terminal's slave side, opened by the child as its controlling tty
    const char *shell;
    const char *cwd;  // NULL or empty: the agent's own
    int master;       // closed in the child
    int jail_fd;      // a Landlock ruleset the child enters before its exec, or -1
};

// Starts the child: its pid, or -1 with errno set. The child ends with 127 when it cannot set
// up its terminal, folder or jail, or cannot execute the shell. The caller blocks signals
// around the call, so that no handler of the agent's runs in the child before it resets them.
pid_t pty_launch(const pty_launch_args *a);

// Frees what the launches whose child has executed or ended held; the number still pending.
// Never waits.
size_t pty_launch_sweep();
