#pragma once
// The keeper: a small process of the agent's own that outlives it for as long as it takes to
// end what the agent started. The agent tells it the sessions and process groups it made (a
// shell's session, a job worker's); when the agent ends without cleaning up (killed, crashed)
// the keeper sees its end of their link close and kills every process still in one of them,
// which no parent-death signal reaches: a shell's background jobs, a tool's own children.
// Something that left its session (setsid, a daemon's double fork) is out of its reach.

#include <sys/types.h>

// Adds the session or group led by `id` (a pid) to the keeper's list, starting the keeper
// on first use. Best effort: without a keeper the agent runs on as before.
void keeper_track(pid_t id);
// Takes `id` off the list; to be called while the number is still held (before the leader
// is reaped), so that a later process of the same number is never taken for it.
void keeper_untrack(pid_t id);
