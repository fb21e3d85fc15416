// The prompt probe with real shells in real terminals: a step whose command reads the terminal
// is parked without any deadline; one that is merely busy is not.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "bridge/base/base64.h"
#include "bridge/runs/pty.h"
#include "tests/unit/bridge/run_fixture.h"

namespace {

std::string b64(const std::string &s) {
    std::vector<char> out(b64_encoded_cap(s.size()) + 1);
    size_t n = b64_encode((const uint8_t *)s.data(), s.size(), out.data(), out.size());
    return std::string(out.data(), n);
}

TEST(Probe, ParksAStepReadingTheTerminalAndTellsAPasswordPrompt) {
    struct probe_case {
        const char *cmd;
        bool password;
    };
    const probe_case cases[] = {
        {"read -s x; echo \"got $x\"", true},
        {"read x; echo \"got $x\"", false},
        // A reader in a pipeline, in a process of its own.
        {"{ read x; echo \"got $x\"; } | cat", false},
        // A program of its own asking through /dev/tty, as password prompts do.
        {"head -n 1 < /dev/tty | sed 's/^/got /'", true},
        {"python3 -c 'import getpass; print(\"got \" + getpass.getpass())'", true},
        // Waiting in epoll, not in a read: parked once its question has stood for a while.
        {"node -e 'require(\"readline\").createInterface({input: process.stdin, output: "
         "process.stdout}).question(\"Continue? [y/N] \", (x) => { console.log(\"got \" + x); "
         "process.exit(0); })'",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cmd);
        const std::string program = std::string(c.cmd).substr(0, std::string(c.cmd).find(' '));
        if ((program == "python3" || program == "node") &&
            system(("command -v " + program + " > /dev/null").c_str()) != 0)
            continue;
        run_fixture fx;
        fx.dispatch(run_msg(c.cmd));
        ASSERT_TRUE(fx.tick_until("step_awaiting_input"));
        const recorded_frame *parked = fx.find("step_awaiting_input");
        EXPECT_EQ(parked->reason, "probe");
        EXPECT_EQ(parked->password, c.password);
        EXPECT_EQ(fx.find("step_done"), nullptr);

        fx.dispatch("{\"type\":\"input\",\"sessionId\":\"" + parked->session_id + "\",\"data\":\"" +
                    b64("abc\n") + "\"}");
        ASSERT_TRUE(fx.tick_until("step_done"));
        EXPECT_EQ(fx.find("step_done")->exit_code, 0);
        EXPECT_NE(fx.output().find("got abc\r\n"), std::string::npos) << fx.output();
        size_t parks = 0;
        for (const auto &f : fx.frames) parks += f.type == "step_awaiting_input";
        EXPECT_EQ(parks, 1u);
    }
}

TEST(Probe, BusyCommandsAreNotParked) {
    // Long enough for several probe passes: sleeping, computing, waiting on a pipe and on a
    // child all leave the terminal unread.
    const char *const cmds[] = {"sleep 1", "i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done",
                                "sleep 1 | cat", "sh -c 'sleep 1'"};
    for (const char *cmd : cmds) {
        SCOPED_TRACE(cmd);
        run_fixture fx;
        fx.dispatch(run_msg(cmd));
        ASSERT_TRUE(fx.tick_until("step_done", 30000));
        EXPECT_EQ(fx.find("step_awaiting_input"), nullptr);
        EXPECT_EQ(fx.find("step_done")->exit_code, 0);
    }
}

TEST(Probe, ATurnLooksIntoAFewShellsAndEverySessionGetsItsTurn) {
    // Three turns' worth of steps waiting for a key, all due in the same turn: each turn looks
    // into at most its share of them, and every one of them is still parked.
    const int steps = 3 * TICK_PROBES_PER_TURN;
    run_fixture fx(steps);
    for (int i = 0; i < steps; i++) {
        std::string msg = run_msg("read x; echo \"got $x\"");
        msg.replace(msg.find("blk-1"), 5, "blk-" + std::to_string(i));
        fx.dispatch(msg);
    }
    // As after a burst of runs: all of them quiet and due at once.
    const int64_t quiet = now_ms() - PROBE_INPUT_QUIET_MS;
    for (int i = 0; i < steps; i++) {
        fx.ctx.sessions[i].last_input_ms = quiet;
        fx.ctx.sessions[i].last_probe_ms = 0;
    }
    int parked = 0;
    const int64_t until = now_ms() + 60000;
    while (parked < steps && now_ms() < until) {
        std::vector<int64_t> before(steps);
        for (int i = 0; i < steps; i++) before[i] = fx.ctx.sessions[i].last_probe_ms;
        session_tick(&fx.ctx);
        int looked = 0;
        for (int i = 0; i < steps; i++) {
            // Probed in this turn, and quiet long enough for the look into /proc.
            const session &s = fx.ctx.sessions[i];
            looked += s.last_probe_ms != before[i] &&
                      s.last_probe_ms - s.last_input_ms >= PROBE_INPUT_QUIET_MS;
        }
        EXPECT_LE(looked, TICK_PROBES_PER_TURN);
        parked = 0;
        for (const auto &f : fx.frames) parked += f.type == "step_awaiting_input";
        poll(nullptr, 0, 5);
    }
    EXPECT_EQ(parked, steps);
}

TEST(Probe, DescribesTheProcessThatWaits) {
    pty_handle h;
    ASSERT_EQ(pty_spawn(&h, "/bin/sh", "/tmp"), 0);
    const char line[] = "head -n 1\n";
    ASSERT_EQ(pty_write_all(&h, line, sizeof line - 1), 0);
    char buf[128] = "";
    int64_t until = now_ms() + 10000;
    while (pty_describe_stdin_waiter(&h, buf, sizeof buf) == 0 && now_ms() < until)
        poll(nullptr, 0, 10);
    EXPECT_EQ(std::string(buf).rfind("head (pid ", 0), 0u) << buf;
    pty_close(&h);
}

TEST(Probe, QueryAnswersNothingForAShellAtItsPrompt) {
    // Between steps the shell itself reads the terminal: that is not a step waiting.
    pty_handle h;
    ASSERT_EQ(pty_spawn(&h, "/bin/sh", "/tmp"), 0);
    const char line[] = "echo ready\n";
    ASSERT_EQ(pty_write_all(&h, line, sizeof line - 1), 0);
    char buf[256];
    std::string out;
    int64_t until = now_ms() + 10000;
    while (out.find("ready") == std::string::npos && now_ms() < until) {
        long n = pty_read(&h, buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<size_t>(n));
        poll(nullptr, 0, 5);
    }
    // Until the shell itself sits in its read of the terminal.
    const std::string syscall_file = "/proc/" + std::to_string(h.pid) + "/syscall";
    const std::string reading = std::to_string(SYS_read) + " 0x0 ";
    bool in_read = false;
    while (!in_read && now_ms() < until) {
        std::ifstream f(syscall_file);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        in_read = text.rfind(reading, 0) == 0;
        if (!in_read) poll(nullptr, 0, 5);
    }
    ASSERT_TRUE(in_read);
    int q = -1, password = -1;
    pty_query_stdin_waiter(&h, &q, &password);
    EXPECT_EQ(q, 0);
    EXPECT_EQ(password, 0);
    pty_close(&h);
}

}  // namespace
