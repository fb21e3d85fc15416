#pragma once

#include <cstddef>
#include <cstdint>

// The session tick: once per loop turn it notices shells that ended, enforces step deadlines,
// runs the prompt probe (asking its child about a few shells per turn), reads the shells' output
// and sends batches that waited long enough.

struct run_ctx;
struct session;

enum {
    PROBE_INTERVAL_MS = 250,
    PROBE_INPUT_QUIET_MS = 500,
    PROBE_IDLE_MS = 2000,
    PROBE_HITS_TO_PARK = 2,
    PROBE_LINE_MAX = 200,
    TICK_PROBES_PER_TURN = 4,  // shells the probe's child is asked about in one turn, at most
    TICK_READ_BUDGET = 1048576,
};

void session_tick(run_ctx *ctx);

// Parks a running step (reason "timeout", "probe" or "detach"); a parked step is left alone.
void session_park(run_ctx *ctx, session *s, int password_prompt, const char *reason);

// Scores the probe tail: 2 a strong prompt word, 1 a weak prompt, 0 none (see tick.cpp).
int probe_score(const uint8_t *tail, size_t len);
