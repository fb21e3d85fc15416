#pragma once
// The spare shell pool: up to POOL_MAX_SPARES shells started and initialised ahead of time, so
// that a run can adopt one at once instead of waiting for a shell to start. The agent measures
// one cold start when it begins and keeps the pool on only when starting is slow;
// BRIDGE_SPARES overrides that choice. Process-wide; survives reconnects.

#include <cstddef>
#include <cstdint>

#include "bridge/runs/pty.h"

constexpr int POOL_MAX_SPARES = 6;
constexpr int64_t POOL_MAX_AGE_MS = 600000;  // older spares are replaced
constexpr int64_t POOL_SLOW_START_MS = 30;   // a slower cold start turns the pool on
constexpr int64_t POOL_COLD_WAIT_MS = 2000;  // how long the measurement waits for readiness
constexpr size_t POOL_INIT_LINE_MAX = 228;   // a longer init line is left out

struct spare_shell {
    pty_handle pty;
    int64_t spawned_ms;       // when the shell was started
    int32_t alive;            // started and given its init text
    int32_t ready;            // the readiness text was seen
    unsigned char scan[128];  // output being searched for the readiness text
    size_t scan_len;
};

// Stores the settings (shell nullptr: shell_find's choice), clears the pool and decides how
// many spares are wanted, measuring one cold start unless BRIDGE_SPARES is set.
void pool_init(const char *shell, const char *init_line, size_t init_len);
// Replaces dead or old spares, looks for readiness, starts at most one missing spare.
// now 0: read the clock. Never blocks. While `steps_running` and a ready spare is left, the
// start waits: a shell starting competes with the running steps, whose answers are waited for.
void pool_tick(int64_t now, int steps_running = 0);
// 1 and a ready, running shell moved into *out (the pool forgets it); 0 when none.
int pool_take_spare(pty_handle *out);
// Whether a spare is ready to be taken.
bool pool_has_ready();
// Kills and closes every spare.
void pool_kill_all();

// The steps, for the agent's start-up and for tests.
int pool_spawn_spare(int slot, int64_t now);
void pool_scan_ready(int slot);
int pool_wanted();
const spare_shell *pool_slot(int slot);
