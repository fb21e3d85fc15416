// How many new shells start at once: a shell counts from its start for this run until its begin
// marker, for one hold at most; spares taken and sessions between steps do not count.
#include <gtest/gtest.h>

#include <sched.h>

#include <cstdint>
#include <vector>

#include "bridge/runs/session.h"
#include "bridge/runs/start_gate.h"

namespace {

const int64_t kNow = 1000000;

// A session as the gate sees it.
struct slot {
    bool in_use, running, draining;
    int64_t launched_ms;
};

TEST(StartGate, CountsShellsStartedForARunUntilTheirBeginMarkerForOneHoldAtMost) {
    const slot starting = {true, true, true, kNow - 10};
    const slot begun = {true, true, false, kNow - 10};
    const slot adopted = {true, true, true, 0};
    const slot between_steps = {true, false, true, kNow - 10};
    const slot free_slot = {false, true, true, kNow - 10};
    const slot over_hold = {true, true, true, kNow - SESSION_START_HOLD_MS};
    const slot older = {true, true, true, kNow - 400};
    struct {
        const char *name;
        int limit;
        std::vector<slot> slots;
        bool open;
        int64_t wait;
    } cases[] = {
        {"nothing starting", 2, {}, true, -1},
        {"one of two starting", 2, {starting}, true, -1},
        {"two of two starting", 2, {starting, starting}, false, SESSION_START_HOLD_MS - 10},
        {"the oldest frees the first place",
         2,
         {starting, older},
         false,
         SESSION_START_HOLD_MS - 400},
        {"begun, adopted, idle or free slots do not count",
         1,
         {begun, adopted, between_steps, free_slot},
         true,
         -1},
        {"a start past its hold no longer counts", 1, {over_hold}, true, -1},
        {"no limit", 0, {starting, starting, starting}, true, -1},
    };
    for (const auto &c : cases) {
        std::vector<session> table(c.slots.size());
        for (size_t i = 0; i < c.slots.size(); i++) {
            table[i] = {};
            table[i].in_use = c.slots[i].in_use;
            table[i].step_state = c.slots[i].running ? 1 : 0;
            table[i].draining = c.slots[i].draining;
            table[i].launched_ms = c.slots[i].launched_ms;
        }
        run_ctx ctx = {};
        ctx.sessions = table.data();
        ctx.max_sessions = static_cast<int>(table.size());
        ctx.start_limit = c.limit;
        int64_t wait = -1;
        EXPECT_EQ(session_start_open(&ctx, kNow, &wait), c.open) << c.name;
        EXPECT_EQ(wait, c.wait) << c.name;
    }
}

TEST(StartGate, TheLimitIsTheProcessorsTheAgentMayRunOn) {
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(session_start_limit(), CPU_COUNT(&set));
}

}  // namespace
