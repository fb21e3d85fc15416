#pragma once

#include <cstdint>

struct run_ctx;

// How many new shells may be starting at once. Every shell is a session of its own and so, with
// the kernel's autogroups, as heavy in the scheduler as the whole agent: a burst of runs starting
// together would leave the agent's loop (its pongs, the other sessions' output) waiting its turn
// behind all of them. A run that needs a new shell waits while this many are starting; a shell
// counts as starting until its begin marker comes back, or for SESSION_START_HOLD_MS at most, so
// a shell whose start hangs holds no later run for long.

constexpr int64_t SESSION_START_HOLD_MS = 1000;

// The processors the agent may run on, at least 1: how many shells may start at once.
int session_start_limit();
// SESSION_START_HOLD_MS, or the tests' own hold.
int64_t session_start_hold_ms();

// Whether a run may start now: another shell may start, or a spare is ready for it; when not,
// *wait_ms (if given) is how long until the oldest starting shell stops counting. A limit of 0
// admits every start.
bool session_start_open(const run_ctx *ctx, int64_t now, int64_t *wait_ms);
