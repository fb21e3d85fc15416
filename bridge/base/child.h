#pragma once
// Starting helper processes (job workers, probe commands, the updater's tools) the one way
// this agent does it: an argument vector (never a shell string), its own process group (so
// a time-out can kill everything it started), default signal dispositions, an empty mask,
// and a life no longer than its parent's.

#include <sys/types.h>

// Starts `path` (searched on PATH when search_path is 1) with argv and envp (null: the
// current environment). A descriptor of -1 keeps the parent's. Returns the pid (also the
// group id) or -1; a program that cannot be executed gives -1 as well.
pid_t child_spawn(const char *path, char *const argv[], char *const envp[], int in_fd, int out_fd,
                  int err_fd, int search_path);
// As child_spawn, but the child leads a session of its own (the pid is also the session id):
// whatever it starts, in whichever process group, can still be found and ended.
pid_t child_spawn_session(const char *path, char *const argv[], char *const envp[], int in_fd,
                          int out_fd, int err_fd);
// For a child between fork and exec (async-signal-safe): it is killed when the thread that
// forked it ends, and ends at once when `parent` is already gone.
void child_die_with_parent(pid_t parent);
// Waits for the child: its exit code, 128 + the signal that ended it, or -1.
int child_wait(pid_t pid);
// The current environment without any entry of the assignment's name, then the assignment
// ("NAME=value", which must outlive the result). Free the array (not its strings) with free.
char **child_environment_with(const char *assignment);
