// The prompt probe's child: the loop's side never waits on it, a child that stops answering is
// replaced, and a step waiting for a key is still parked through it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bridge/base/net.h"
#include "bridge/base/test_hooks.h"
#include "bridge/runs/probe_link.h"
#include "tests/unit/bridge/run_fixture.h"

namespace {

TEST(ProbeLink, ParksThroughTheChildAndAnswersNothingForAGoneShell) {
    run_fixture fx;
    fx.dispatch(run_msg("read x; echo \"got $x\""));
    ASSERT_TRUE(fx.tick_until("step_awaiting_input"));
    EXPECT_EQ(fx.find("step_awaiting_input")->reason, "probe");

    // A question about no process at all is answered, with nothing waiting.
    const uint64_t seq = probe_link_ask(0, 999999999, 999999999, 0);
    ASSERT_NE(seq, 0u);
    probe_answer a;
    const int64_t until = now_ms() + 10000;
    while (!probe_link_take(&a) && now_ms() < until) {
        struct pollfd p = {probe_link_fd(), POLLIN, 0};
        poll(&p, 1, 100);
    }
    EXPECT_EQ(a.seq, seq);
    EXPECT_EQ(a.value, 0);
}

TEST(ProbeLink, AStuckChildNeverHoldsTheCallerAndIsReplaced) {
    probe_link_stop();
    char dir[] = "/tmp/probe-link-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/stall";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    if (!test_hook_probe_stall() && setenv("QUELLMOTH_TEST_PROBE_STALL", fifo.c_str(), 1) == 0 &&
        !test_hook_probe_stall())
        GTEST_SKIP() << "built without the tests' hooks";
    ASSERT_TRUE(probe_link_start());
    unsetenv("QUELLMOTH_TEST_PROBE_STALL");
    const int stuck_fd = probe_link_fd();

    // The child waits in its open of the FIFO: asking and taking return at once, every time.
    ASSERT_NE(probe_link_ask(0, getpid(), getpgrp(), 0), 0u);
    probe_answer a;
    const int64_t started = now_ms();
    int turns = 0;
    while (probe_link_fd() == stuck_fd && now_ms() - started < 30000) {
        const int64_t t = now_ms();
        EXPECT_FALSE(probe_link_take(&a));
        EXPECT_LT(now_ms() - t, PROBE_LINK_STUCK_MS);
        turns++;
        poll(nullptr, 0, 20);
    }
    EXPECT_GE(now_ms() - started, PROBE_LINK_STUCK_MS);
    EXPECT_GT(turns, 1);
    // Gone, and the next question starts a child that answers.
    EXPECT_EQ(probe_link_fd(), -1);
    const uint64_t seq = probe_link_ask(0, getpid(), getpgrp(), 0);
    ASSERT_NE(seq, 0u);
    const int64_t until = now_ms() + 10000;
    bool answered = false;
    while (!answered && now_ms() < until) {
        struct pollfd p = {probe_link_fd(), POLLIN, 0};
        poll(&p, 1, 100);
        answered = probe_link_take(&a);
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(a.seq, seq);
    // The replaced child is still in its open: a writer lets it end.
    const int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (w >= 0) close(w);
    unlink(fifo.c_str());
    rmdir(dir);
}

}  // namespace
