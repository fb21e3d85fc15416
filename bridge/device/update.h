#pragma once
// Self-update: fetches the release installer, checks its minisign signature against the
// release key built into this executable (test builds may name another), and only then runs
// it with QUELLMOTH_PREFIX set to the folder of the running executable. The installer is held
// in a sealed memory file from its download on: the bytes checked are the bytes that run, and
// nobody, this user included, can change them in between. The installer's own temporary files
// go to a folder private to this user. A release signed as older than the running build is
// refused.

#include <cstddef>

// 0 installed; 1 after a message on standard error.
int update_install();
// The "update" / "--update" subcommand (argv[0] is the subcommand's word); the exit code.
int cmd_update(int argc, char **argv);
// The install folder of an executable path (up to its last '/'), checked for the characters
// that are refused in it. 0, -1 not locatable, -2 refused character.
int update_install_folder(const char *exe_path, char *out, unsigned long cap);
// The release version a signature's trusted comment names: the value of its "version:" field
// (fields separated by blanks or tabs), dotted numbers only. 0, or -1 when there is none.
int update_release_version(const char *trusted_comment, char *out, size_t cap);
// Compares two dotted versions number by number (a missing number counts as 0): <0, 0, >0.
int update_version_compare(const char *a, const char *b);
