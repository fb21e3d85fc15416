#pragma once

#include <cstddef>

// Tool PATH set-up: the folders the service installs tools into, and the usual per-user
// installer folders, go in front of the agent's own PATH once per process, so every shell and
// probe command the agent starts finds them.

// The user's profile folder: USERPROFILE when set and not empty, else HOME; NULL when neither.
const char *user_profile_dir();

// Writes the new PATH for profile folder `profile` and the current PATH `old_path` (NULL or
// empty: none) into out. Managed folders always come first, then the user tool folders that
// exist, then the old PATH. Never writes an empty entry (on POSIX that would mean the current
// folder). Returns the length, or -1 when it does not fit `cap`.
long path_compose_tool_dirs(char *out, size_t cap, const char *profile, const char *old_path);

// Prepends the tool folders to the process's PATH; every call after the first successful one
// returns at once. Does nothing (and stays undone) without a profile folder.
void path_prepend_tool_dirs();
