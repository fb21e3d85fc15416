#pragma once

#include <cstddef>

// The run engine's files: the scratch folder runs start in when they name no folder, and the
// script files that steps are sourced from (they hold the device session token), with the lock
// that tells a live agent's scripts from a killed one's. Both live only in a folder private to
// this user whose every parent nobody else can change: a shell sources a script by its path, so
// a parent another user could write to would let them put a folder of their own in its place.

// The folder a run without cwd and without a policy workspace runs in: "quellmoth" under the
// temporary folder when that is a real folder of this user's with mode 0700 (made so when it is
// missing); otherwise a private folder made with mkdtemp beside it for the rest of the process. A
// temporary folder that another user owns or may write to (without the sticky bit), on its path
// included, is passed over for /tmp, then for
// ".quellmoth" in the profile folder (the folder is "tmp" there). When none can be had, a path
// that does not exist, so that the run fails to start.
const char *run_scratch_dir();

// The folder of the scripts, chosen like the scratch folder: "quellmoth-scripts" beside it
// ("run-scripts" in the profile's .quellmoth). Apart from the folder runs start in, since a
// command run there (git add ., an archive of the folder) would take the scripts and the token
// in them along.
const char *run_scripts_dir();

// Takes this process's script lock in the scripts' folder: a tag drawn for the process, which
// every script name starts with, and the lock file "qlm-run-<tag>.lock" held with flock while
// the process lives. The keeper is told to delete the tag's files should the process be
// killed. 0, or -1 when no lock could be made (then no script is written and wrappers are
// typed).
int run_scripts_claim();

// Gives the lock up and deletes its file (at the agent's end).
void run_scripts_release();

// Deletes this user's run scripts in the scripts' folder whose lock no live process holds,
// whatever their age, and lock files left by processes that ended.
void run_scripts_sweep();

// Creates a new private script file "qlm-run-<tag><8 hex>.sh" (0600, O_EXCL|O_NOFOLLOW, in the
// scripts' folder, whose lock is taken again when the folder was replaced) and writes its path into
// path. The open descriptor, or -1 (no lock, a folder unfit for the typed line, no room).
int run_script_create(char *path, size_t cap);
