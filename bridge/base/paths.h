#pragma once
// Where the agent keeps its files for this user. The folders are read from the environment
// on every call, so a test or a subcommand that changes it sees the change.

#include <cstddef>

#include "bridge/base/toolpath.h"  // user_profile_dir

// The agent's config folder, which holds the credentials, the device policy and the lock's
// process id files: $XDG_CONFIG_HOME/quellmoth when XDG_CONFIG_HOME is an absolute path,
// else <profile folder>/.config/quellmoth. 0, or -1 when there is no profile folder or the
// path does not fit `cap` (NUL included).
int config_dir(char *buf, size_t cap);

// True when the path starts with a home tilde: "~" alone, or followed by '/' or '\'.
bool path_has_home_tilde(const char *path);

// Writes the path into buf with a home tilde replaced by `home`. A backslash right after the
// tilde is taken as the separator that Windows-minded callers type ("~\notes.txt") and
// written as '/'; everywhere else a backslash is an ordinary file-name byte on Linux.
// 1 expanded, 0 copied unchanged (no tilde), -1 when the result does not fit `cap`.
int path_expand_tilde(const char *path, const char *home, char *buf, size_t cap);
