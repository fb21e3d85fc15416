// A session the backend is behind with is not read: its shell blocks on its full terminal and
// nothing it prints is lost; once there is room again every byte follows, each output frame at
// its offset in the session's output. Real shells in real terminals.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/unit/bridge/run_fixture.h"

namespace {

// Ticks for a while without expecting anything to happen.
void tick_for(run_fixture &fx, int ms) {
    const int64_t until = now_ms() + ms;
    while (now_ms() < until) {
        session_tick(&fx.ctx);
        poll(nullptr, 0, 5);
    }
}

// Each output frame starts where the one before ended.
void expect_contiguous(const run_fixture &fx) {
    uint64_t at = 0;
    for (const recorded_frame &f : fx.frames) {
        if (f.type != "output") continue;
        EXPECT_EQ(f.offset, at);
        at += f.data.size();
    }
}

TEST(HeldBack, AShellHeldBackBlocksAndLosesNothing) {
    run_fixture fx;
    fx.dispatch(run_msg("seq 1 200000; echo end", ",\"output\":\"raw\""));
    ASSERT_TRUE(fx.tick_until("output"));
    fx.may_read = false;
    const size_t before = fx.frames.size();
    tick_for(fx, 300);
    // What was read before the gate closed may still be flushed; nothing more is read.
    size_t outputs = 0;
    for (size_t i = before; i < fx.frames.size(); i++) outputs += fx.frames[i].type == "output";
    EXPECT_LE(outputs, 1u);
    EXPECT_EQ(fx.find("step_done"), nullptr) << "the shell waits on its terminal";
    fx.may_read = true;
    ASSERT_TRUE(fx.tick_until("step_done"));
    std::string want;
    for (int i = 1; i <= 200000; i++) want += std::to_string(i) + "\r\n";
    EXPECT_EQ(fx.output(), want + "end\r\n");
    EXPECT_EQ(fx.find("step_done")->exit_code, 0);
    expect_contiguous(fx);
}

// A shell that ends while held back keeps its end until its output can go before it.
TEST(HeldBack, AShellThatEndsWhileHeldBackEndsAfterItsOutput) {
    run_fixture fx;
    fx.dispatch(run_msg("echo before; sleep 30"));
    ASSERT_TRUE(fx.tick_until("output"));
    session *s = &fx.ctx.sessions[0];
    fx.may_read = false;
    kill(s->pty.pid, SIGKILL);
    tick_for(fx, 300);
    EXPECT_EQ(fx.find("step_done"), nullptr);
    EXPECT_EQ(s->in_use, 1);
    fx.may_read = true;
    ASSERT_TRUE(fx.tick_until("exit"));
    EXPECT_EQ(fx.types(), (std::vector<std::string>{"run_started", "output", "step_done", "exit"}));
    EXPECT_EQ(fx.output(), "before\r\n");
    EXPECT_EQ(fx.find("step_done")->exit_code, -9);
    expect_contiguous(fx);
}

// Output the agent could not queue is never passed off as whole: the step says truncated, and
// the next frame's offset shows the hole.
TEST(HeldBack, OutputThatCouldNotBeQueuedMakesTheStepTruncated) {
    run_fixture fx;
    fx.output_fails = true;
    fx.dispatch(run_msg("echo lost; sleep 1; echo kept", ",\"output\":\"raw\""));
    ASSERT_TRUE(fx.tick_until("output"));
    fx.output_fails = false;
    ASSERT_TRUE(fx.tick_until("step_done"));
    EXPECT_TRUE(fx.find("step_done")->truncated);
    ASSERT_GE(fx.frames.size(), 2u);
    const recorded_frame &last = fx.frames[fx.frames.size() - 2];
    // The line break after "lost" waited to see whether the end line followed it.
    EXPECT_EQ(last.data, "\r\nkept\r\n");
    EXPECT_EQ(last.offset, 4u) << "after the four bytes that were lost";

    run_fixture whole;
    whole.dispatch(run_msg("echo a", ",\"output\":\"raw\""));
    ASSERT_TRUE(whole.tick_until("step_done"));
    EXPECT_FALSE(whole.find("step_done")->truncated);
}

}  // namespace
