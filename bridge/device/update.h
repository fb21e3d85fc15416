#pragma once
// Self-update: fetches the release installer, checks its minisign signature against the
// release key built into this executable (or the one the QUELLMOTH_UPDATE_PUBKEY setting
// names), and only then runs it with QUELLMOTH_PREFIX set to the folder of the running
// executable.

// 0 installed; 1 after a message on standard error.
int update_install();
// The "update" / "--update" subcommand (argv[0] is the subcommand's word); the exit code.
int cmd_update(int argc, char **argv);
// The install folder of an executable path (up to its last '/'), checked for the characters
// that are refused in it. 0, -1 not locatable, -2 refused character.
int update_install_folder(const char *exe_path, char *out, unsigned long cap);
