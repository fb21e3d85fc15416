#pragma once
// The keeper: a small process of the agent's own that outlives it for as long as it takes to
// end what the agent started. The agent tells it the sessions and process groups it made (a
// shell's session, a job worker's); when the agent ends without cleaning up (killed, crashed)
// the keeper sees its end of their link close and kills every process still in one of them,
// which no parent-death signal reaches: a shell's background jobs, a tool's own children.
// Something that left its session (setsid, a daemon's double fork) is out of its reach.
// It also deletes the files the agent names to it (run scripts that hold the device token),
// so that a killed agent leaves none of them behind for as long as nobody starts it again.

#include <sys/types.h>

// Adds the session or group led by `id` (a pid) to the keeper's list, starting the keeper
// on first use. Best effort: without a keeper the agent runs on as before.
void keeper_track(pid_t id);
// Takes `id` off the list; to be called while the number is still held (before the leader
// is reaped), so that a later process of the same number is never taken for it.
void keeper_untrack(pid_t id);
// Once the agent has ended without cleaning up and its processes are gone, the keeper deletes
// the regular files in the folder `dir_fd` whose names start with `prefix` (at most
// KEEPER_PREFIX_MAX bytes). A later call replaces the folder and prefix; -1 forgets them. Best
// effort, like keeper_track.
constexpr unsigned KEEPER_PREFIX_MAX = 31;
void keeper_clean_files(int dir_fd, const char *prefix);
