#pragma once
// What runs in a session or process group, read from /proc: the agent's way to find and end
// everything a shell or a job worker started, wherever it has moved in the process tree.

#include <sys/types.h>

#include <cstddef>

// A process as /proc/<pid>/stat gives it.
struct procs_stat {
    char state;  // 'Z' for a zombie
    long ppid;
    long pgrp;
    long session;
};

// False when the process is gone or its stat unreadable.
bool procs_read_stat(long pid, procs_stat *st);

// Calls fn(pid, stat) for every process but the calling one, until fn answers false.
template <typename F>
void procs_each(F fn);

// Every process of session `sid` but the calling one, at most cap; zombies only when asked,
// and then only the caller's own (the ones it can reap).
size_t procs_session_members(pid_t sid, pid_t *out, size_t cap, bool with_zombies);

// Signals the group `sid` and then every member of the session `sid`; repeated a few times
// because a member may fork while it is being looked for.
void procs_kill_session(pid_t sid, int sig);

// Reaps the session's zombies that are this process's children (orphans re-parented to a
// subreaper), until none is left or the monotonic clock reaches until_ms.
void procs_reap_session(pid_t sid, long long until_ms);

// Milliseconds of the monotonic clock.
long long procs_now_ms();

// ---- template definition ------------------------------------------------------------------

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

// Every process id in /proc but this process's own; fn(pid) returns false to stop. Reads
// nothing of the process, for walks that ask it something cheaper than its stat file.
template <typename F>
void procs_each_pid(F fn) {
    DIR *d = opendir("/proc");
    if (!d) return;
    const pid_t self = getpid();
    while (struct dirent *de = readdir(d)) {
        char *end;
        const long pid = std::strtol(de->d_name, &end, 10);
        if (*end || pid <= 0 || pid == self) continue;
        if (!fn(pid)) break;
    }
    closedir(d);
}

template <typename F>
void procs_each(F fn) {
    procs_each_pid([&](long pid) {
        procs_stat st;
        return !procs_read_stat(pid, &st) || fn(pid, st);
    });
}
