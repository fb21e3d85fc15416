// The spare shell pool with real shells in real PTYs: the cold-start decision, BRIDGE_SPARES,
// readiness, refilling, and the replacement of dead and old spares.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bridge/base/base64.h"
#include "bridge/base/net.h"
#include "bridge/runs/pool.h"
#include "tests/unit/bridge/run_fixture.h"
#include "tests/unit/bridge/temp_home.h"

namespace {

const char INIT[] = "stty -echo 2>/dev/null; PS1=; PS2=\n";

class Pool : public testing::Test {
  protected:
    void SetUp() override { unsetenv("BRIDGE_SPARES"); }
    void TearDown() override {
        pool_kill_all();
        unsetenv("BRIDGE_SPARES");
    }
    // A shell that takes `ms` to start: what Git's bash costs on Windows.
    std::string slow_shell(int ms) {
        std::string path = home_ / "slow-sh";
        std::ofstream(path) << "#!/bin/sh\nsleep " << ms / 1000.0 << "\nexec /bin/sh \"$@\"\n";
        chmod(path.c_str(), 0755);
        return path;
    }
    // A pool of `spares` wanted spares, its start's log left out.
    static void init_quietly(const char *spares, const char *init = INIT) {
        setenv("BRIDGE_SPARES", spares, 1);
        testing::internal::CaptureStderr();
        pool_init("/bin/sh", init, std::strlen(init));
        testing::internal::GetCapturedStderr();
    }
    // The slots whose `flag` (alive, ready) is set.
    static int slots(int32_t spare_shell::*flag) {
        int n = 0;
        for (int i = 0; i < POOL_MAX_SPARES; i++) n += pool_slot(i)->*flag ? 1 : 0;
        return n;
    }
    // Ticks until `n` spares are ready or the time runs out.
    static int tick_until_ready(int n, int ms = 5000) {
        int64_t end = now_ms() + ms;
        int ready = 0;
        while (now_ms() < end) {
            pool_tick(0);
            ready = slots(&spare_shell::ready);
            if (ready >= n) break;
            usleep(5000);
        }
        return ready;
    }
    TempHome home_;
};

TEST_F(Pool, SparesFromTheEnvironment) {
    struct Case {
        const char *value;
        int wanted;
    } cases[] = {{"9", 6}, {"2", 2}, {"0", 0}, {"-1", 0}, {"abc", 0}};
    for (const Case &c : cases) {
        setenv("BRIDGE_SPARES", c.value, 1);
        testing::internal::CaptureStderr();
        pool_init("/bin/sh", INIT, sizeof INIT - 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "pty pool: BRIDGE_SPARES=" + std::to_string(c.wanted) + "\n");
        EXPECT_EQ(pool_wanted(), c.wanted) << c.value;
        EXPECT_FALSE(pool_slot(0)->alive);  // started by later ticks
    }
    pty_handle h;
    pool_tick(0);
    EXPECT_EQ(pool_take_spare(&h), 0);
    EXPECT_FALSE(pool_slot(0)->alive);
}

TEST_F(Pool, ColdStartDecidesByItsTime) {
    // How fast /bin/sh starts depends on the machine; the decision must follow the figure.
    testing::internal::CaptureStderr();
    pool_init("/bin/sh", INIT, sizeof INIT - 1);
    std::string log = testing::internal::GetCapturedStderr();
    long long ms = -1;
    char verdict[16] = "";
    ASSERT_EQ(std::sscanf(log.c_str(), "pty pool: cold spawn %lld ms -> %15s", &ms, verdict), 2)
        << log;
    const bool on = ms > POOL_SLOW_START_MS;
    EXPECT_STREQ(verdict, on ? "enabled" : "off");
    EXPECT_EQ(pool_wanted(), on ? POOL_MAX_SPARES : 0);
    EXPECT_EQ(pool_slot(0)->alive, on ? 1 : 0);

    // A shell that never starts leaves the pool off, silently.
    testing::internal::CaptureStderr();
    pool_init((home_ / "no-such-shell").c_str(), INIT, sizeof INIT - 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(pool_wanted(), 0);
}

TEST_F(Pool, SlowColdStartKeepsTheShellAsFirstSpare) {
    testing::internal::CaptureStderr();
    pool_init(slow_shell(200).c_str(), INIT, sizeof INIT - 1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("-> enabled"), std::string::npos) << log;
    EXPECT_EQ(pool_wanted(), POOL_MAX_SPARES);
    EXPECT_TRUE(pool_slot(0)->alive);
    EXPECT_TRUE(pool_slot(0)->ready);

    // The adopted shell is initialised and answers at once.
    pty_handle h;
    ASSERT_EQ(pool_take_spare(&h), 1);
    EXPECT_FALSE(pool_slot(0)->alive);
    const char cmd[] = "echo adopted-$((40+2))\n";
    ASSERT_EQ(pty_write_all(&h, cmd, sizeof cmd - 1), 0);
    std::string out;
    char buf[256];
    for (int64_t end = now_ms() + 3000; now_ms() < end && out.find("adopted-42") == out.npos;) {
        long n = pty_read(&h, buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<size_t>(n));
        usleep(2000);
    }
    EXPECT_NE(out.find("adopted-42"), std::string::npos) << out;
    EXPECT_EQ(out.find("SPARE_READY"), std::string::npos);  // drained before hand-over
    pty_signal(&h, 9);
    pty_close(&h);
}

TEST_F(Pool, RefillsOnePerTickAndReplacesDeadAndOld) {
    init_quietly("3");
    pool_tick(0);
    EXPECT_EQ(slots(&spare_shell::alive), 1);  // at most one start per tick
    ASSERT_EQ(tick_until_ready(3), 3);
    EXPECT_FALSE(pool_slot(3)->alive);

    // Killed from outside: noticed on the next tick and started anew.
    pid_t victim = pool_slot(1)->pty.pid;
    kill(victim, SIGKILL);
    for (int64_t end = now_ms() + 3000; now_ms() < end && pool_slot(1)->pty.pid == victim;) {
        pool_tick(0);
        usleep(5000);
    }
    EXPECT_NE(pool_slot(1)->pty.pid, victim);
    EXPECT_EQ(tick_until_ready(3), 3);

    // Ten minutes later every spare is replaced, even unused ones.
    pid_t old0 = pool_slot(0)->pty.pid;
    pool_tick(pool_slot(0)->spawned_ms + POOL_MAX_AGE_MS + 1);
    EXPECT_NE(pool_slot(0)->pty.pid, old0);

    // Taking all of them leaves none until ticks refill the pool.
    pty_handle h[3];
    tick_until_ready(3);
    int taken = 0;
    while (taken < 3 && pool_take_spare(&h[taken])) taken++;
    EXPECT_EQ(taken, 3);
    pty_handle extra;
    EXPECT_EQ(pool_take_spare(&extra), 0);
    for (pty_handle &x : h) {
        pty_signal(&x, 9);
        pty_close(&x);
    }
    EXPECT_EQ(tick_until_ready(3), 3);
}

// A shell starting competes with the running steps: while one runs the pool waits to refill,
// unless no ready spare is left for the next run.
TEST_F(Pool, RefillWaitsWhileStepsRunUnlessNoSpareIsLeft) {
    init_quietly("2");
    ASSERT_EQ(tick_until_ready(2), 2);
    auto alive = [] { return slots(&spare_shell::alive); };
    pty_handle h[2];
    ASSERT_EQ(pool_take_spare(&h[0]), 1);
    for (int i = 0; i < 5; i++) pool_tick(0, 1);
    EXPECT_EQ(alive(), 1) << "refilled while a step ran and a spare was left";
    ASSERT_EQ(pool_take_spare(&h[1]), 1);
    pool_tick(0, 1);
    EXPECT_EQ(alive(), 1) << "none left: the next run needs one";
    pool_tick(0, 0);
    EXPECT_EQ(alive(), 2);
    for (pty_handle &x : h) {
        pty_signal(&x, 9);
        pty_close(&x);
    }
}

TEST_F(Pool, ADeadReadySpareIsNotHandedOver) {
    init_quietly("1");
    ASSERT_EQ(tick_until_ready(1), 1);
    kill(pool_slot(0)->pty.pid, SIGKILL);
    usleep(100 * 1000);
    pty_handle h;
    EXPECT_EQ(pool_take_spare(&h), 0);
    EXPECT_FALSE(pool_slot(0)->alive);
}

// A run adopts a ready spare instead of starting a shell, and still runs in its cwd.
TEST_F(Pool, ARunAdoptsAReadySpare) {
    init_quietly("1", SESSION_POSIX_INIT_LINE);
    ASSERT_EQ(tick_until_ready(1), 1);
    const pid_t spare = pool_slot(0)->pty.pid;

    run_fixture run;
    const char cmd[] = "echo pid=$$; pwd";
    char cmd64[64];
    b64_encode(reinterpret_cast<const uint8_t *>(cmd), sizeof cmd - 1, cmd64, sizeof cmd64);
    testing::internal::CaptureStderr();
    run.dispatch(std::string(R"({"type":"run","blockId":"b1","cwd":")") + home_.path() +
                 R"(","cmdB64":")" + cmd64 + "\"}");
    ASSERT_TRUE(run.tick_until("step_done"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("PTY adopted"), std::string::npos) << log;
    EXPECT_NE(run.output().find("pid=" + std::to_string(spare)), std::string::npos) << run.output();
    EXPECT_NE(run.output().find(home_.path()), std::string::npos);
    EXPECT_EQ(run.find("step_done")->exit_code, 0);
    EXPECT_FALSE(pool_slot(0)->alive);  // refilled by later ticks
}

}  // namespace
