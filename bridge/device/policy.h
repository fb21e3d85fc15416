#pragma once
// The device policy: an optional "policy.json" in the config folder that confines the backend
// to a list of workspace folders. No file allows everything; a file that exists but cannot be
// used denies everything until it is fixed. Loaded once per process; read-only afterwards.
//
// Paths are compared after resolution: a home tilde expanded, made absolute, "." and ".."
// collapsed and symlinks resolved, so a link inside a workspace cannot lead out of it.
// Comparison is case-sensitive, as Linux file names are.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

constexpr int POLICY_MAX_WORKSPACES = 32;
constexpr size_t POLICY_PATH_MAX = 1024;   // every path field, NUL included
constexpr size_t POLICY_FILE_MAX = 65536;  // larger files are unusable

struct policy_state {
    uint32_t present;  // a policy file exists (or the subcommand is creating one)
    int32_t unusable;  // it exists but cannot be used: everything is denied
    int32_t jail;      // the file's "jail" flag (1 when absent); this build only checks paths
    int32_t count;     // workspaces in use, 0 to POLICY_MAX_WORKSPACES
    char workspaces[POLICY_MAX_WORKSPACES][POLICY_PATH_MAX];  // resolved, in file order
    char file_path[POLICY_PATH_MAX];  // set when a file was found or written
    char reason[256];                 // why it is unusable: the first reason found
};

// The process-wide record.
const policy_state *policy_get();

// Clears the record and fills it from the file.
void policy_load();
// Fills `jail` and the workspaces from a file's text, or marks the policy unusable.
void policy_parse(const char *text, size_t text_size);

// True when no policy is present, or when the path, once resolved, lies inside a workspace of
// a usable policy. Relative paths are denied.
bool policy_allows_path(const char *path);
// open(2) of the resolved path when the policy allows it (no policy: the path as given after
// tilde expansion); else -1 with errno EACCES. Always with O_NOFOLLOW and O_CLOEXEC.
int policy_open(const char *path, int flags, mode_t mode);
// The first workspace of a usable policy, or nullptr.
const char *policy_default_cwd();
// The refusal text for a path the policy denied; returns buf.
char *policy_denial_text(const char *path, char *buf, size_t size);

// Expands a home tilde, makes the path absolute against the current folder, collapses "."
// and ".." and resolves symlinks (of the part that exists). 0, or -1 when it cannot.
int policy_resolve_path(const char *path, char *buf, size_t size);
// True when the resolved path equals the config folder, contains it or lies inside it.
bool policy_overlaps_config_dir(const char *abs_path);
// Resolves and appends a workspace; 0, or -1 after a message on standard error.
int policy_add_workspace(const char *path);
// Writes the record to the file through "<file>.tmp" and a rename; 0, or -1 with errno set.
int policy_save();

// The home folder cached by the last load, or nullptr.
const char *home_dir();

// Run mode's start-up line about the policy on standard error (nothing without a file).
void policy_print_status();

// The "policy" subcommand; argv[0] is "policy". Returns the exit code.
int cmd_policy(int argc, char **argv);
