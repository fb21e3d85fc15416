#include "bridge/runs/start_gate.h"

#include <sched.h>

#include <cstdlib>

#include "bridge/base/test_hooks.h"
#include "bridge/runs/pool.h"
#include "bridge/runs/session.h"

int session_start_limit() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

int64_t session_start_hold_ms() {
    const char *hook = test_hook_start_hold_ms();
    const long long v = hook ? std::strtoll(hook, nullptr, 10) : 0;
    return v > 0 ? v : SESSION_START_HOLD_MS;
}

bool session_start_open(const run_ctx *ctx, int64_t now, int64_t *wait_ms) {
    // A run that takes a ready spare starts no shell.
    if (ctx->start_limit <= 0 || pool_has_ready()) return true;
    const int64_t hold = ctx->start_hold_ms > 0 ? ctx->start_hold_ms : SESSION_START_HOLD_MS;
    int starting = 0;
    int64_t first_release = INT64_MAX;
    for (int i = 0; i < ctx->max_sessions; i++) {
        const session *s = &ctx->sessions[i];
        if (!s->in_use || s->step_state != 1 || !s->draining || s->launched_ms == 0) continue;
        const int64_t release = s->launched_ms + hold;
        if (release <= now) continue;
        starting++;
        if (release < first_release) first_release = release;
    }
    if (starting < ctx->start_limit) return true;
    if (wait_ms) *wait_ms = first_release - now;
    return false;
}
