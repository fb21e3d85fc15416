#pragma once

#include <cstddef>

// Which shell the agent starts. Linux order: the argument, BRIDGE_SHELL, bash on PATH, sh on
// PATH, the provisioned shell ~/.quellmoth/shell/sh, then /bin/sh.

// The shell to start. The text lives in one static buffer that the next call overwrites.
const char *shell_find(const char *shell);

// 1 when the file name (after the last '/' or '\') is "bash" or "bash.exe", any case: such a
// shell is started with --norc --noprofile.
int shell_wants_norc(const char *path);

// 1 when the shell, started as the agent starts it (interactive, not a login shell), may run a
// startup file of the user's: any shell but bash (started with --norc --noprofile) and a POSIX
// sh or dash while ENV, the only file those read, is unset or empty.
int shell_reads_startup_files(const char *path);

// 1 when the file name is "cmd" or "cmd.exe", any case (cmd mode of a session).
int shell_is_cmd(const char *path);

// Git for Windows' launcher test on a backslash path: the directory must end in "\bin" but not
// "\usr\bin", and the folder above must hold "git-bash.exe" but not "usr\bin\bash.exe". The
// file checks go through `exists` (a relative name below that folder; 1 when present), so the
// rule can be checked where there is no such installation.
int shell_is_git_bin_shim(const char *path, int (*exists)(const char *root, const char *rel));
