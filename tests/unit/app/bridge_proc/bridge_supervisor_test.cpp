#include "src/bridge_proc/bridge_supervisor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "src/bridge_proc/bridge_output.h"
#include "tests/unit/app/bridge_proc/recorder.h"

namespace quellmoth::bridge_proc {
namespace {

using testing::Recorder;
using namespace std::chrono_literals;

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

uint64_t spawned(BridgeState &state, const std::vector<std::string> &args) {
    auto result = spawn_bridge(state, args);
    if (!result) {
        ADD_FAILURE() << "spawn failed: " << result.error();
        return 0;
    }
    return result.value();
}

TEST(BridgeSupervisor, RelaysOutputLineByLine) {
    struct Case {
        const char *name;
        std::string out, err;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"crlf, empty line, last line without end", "a\r\nb\n\nc", "", {"a", "b", "", "c"}},
        {"trailing newline gives no extra line", "x\n", "", {"x"}},
        {"nothing printed", "", "", {}},
        {"two empty lines", "\n\n", "", {"", ""}},
        {"a lone carriage return stays", "a\r", "", {"a\r"}},
        {"invalid UTF-8 then more output",
         "\xff\xfe ok\n\xe2\x82\nnext\n",
         "",
         {"\xEF\xBF\xBD\xEF\xBF\xBD ok", "\xEF\xBF\xBD", "next"}},
        {"standard error too", "", "e1\r\ne2", {"e1", "e2"}},
    };
    auto rec = Recorder::make();
    BridgeState state(Recorder::host(rec, FAKE_AGENT));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t gen = spawned(state, {"bytes", hex(c.out), hex(c.err)});
        ASSERT_EQ(rec->wait_exit(gen), std::optional<int>(0));
        EXPECT_EQ(rec->lines(gen), c.lines);
    }
}

TEST(BridgeSupervisor, FirstStartIsGenerationOneAndAFailedStartUsesItsNumber) {
    auto rec = Recorder::make();
    const auto dir =
        std::filesystem::temp_directory_path() / ("bridge-proc-gen-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto agent = dir / "agent";
    std::filesystem::remove(agent);
    BridgeState state(Recorder::host(rec, agent.string()));

    auto failed = spawn_bridge(state, {"exit", "0"});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "No such file or directory");

    std::filesystem::create_symlink(FAKE_AGENT, agent);
    const uint64_t gen = spawned(state, {"exit", "3"});
    EXPECT_EQ(gen, 2u);
    EXPECT_EQ(rec->wait_exit(gen), std::optional<int>(3));
    std::filesystem::remove_all(dir);

    auto first = Recorder::make();
    BridgeState fresh(Recorder::host(first, FAKE_AGENT));
    const uint64_t one = spawned(fresh, {"bytes", hex("hi\n")});
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(first->wait_exit(1), std::optional<int>(0));
    EXPECT_EQ(first->lines(1), std::vector<std::string>{"hi"});
}

TEST(BridgeSupervisor, RefusesASecondDaemonWithoutUsingANumber) {
    auto rec = Recorder::make();
    BridgeState state(Recorder::host(rec, FAKE_AGENT));
    const uint64_t gen = spawned(state, {"sleep"});
    auto second = spawn_bridge(state, {"sleep"});
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "bridge daemon already running");
    bridge_kill(state);
    EXPECT_EQ(rec->wait_exit(gen), std::optional<int>(1));
    const uint64_t next = spawned(state, {"exit", "0"});
    EXPECT_EQ(next, gen + 1);
    EXPECT_EQ(rec->wait_exit(next), std::optional<int>(0));
}

TEST(BridgeSupervisor, KillThenImmediateSpawnKeepsGenerationsApart) {
    auto rec = Recorder::make();
    BridgeState state(Recorder::host(rec, FAKE_AGENT));
    const uint64_t old_gen = spawned(state, {"sleep"});
    bridge_kill(state);
    const uint64_t new_gen = spawned(state, {"sleep"});
    EXPECT_EQ(new_gen, old_gen + 1);

    EXPECT_EQ(rec->wait_exit(old_gen), std::optional<int>(1));
    // The old supervisor has finished; it must not have cleared the new daemon's record.
    auto again = spawn_bridge(state, {"sleep"});
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "bridge daemon already running");
    EXPECT_FALSE(rec->wait_exit(new_gen, 400ms).has_value());

    bridge_kill(state);
    EXPECT_EQ(rec->wait_exit(new_gen), std::optional<int>(1));
    for (const auto &line : rec->lines(old_gen)) EXPECT_EQ(line, "sleeping");
}

TEST(BridgeSupervisor, ALeftoverProcessHoldingThePipesDoesNotHoldUpTheExit) {
    auto rec = Recorder::make();
    BridgeState state(Recorder::host(rec, FAKE_AGENT));
    const auto started = std::chrono::steady_clock::now();
    const uint64_t gen = spawned(state, {"grandchild"});
    // The leftover sleeps 30 s; the exit must come long before that.
    EXPECT_EQ(rec->wait_exit(gen, 10s), std::optional<int>(0));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    const auto lines = rec->lines(gen);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].rfind("grandchild ", 0), 0u);
    ::kill(std::stoi(lines[0].substr(11)), SIGKILL);
}

TEST(BridgeSupervisor, EveryOutputLineComesBeforeTheExit) {
    auto rec = Recorder::make();
    BridgeState state(Recorder::host(rec, FAKE_AGENT));
    // 256 KiB on each stream in 64-byte lines: 8,192 lines in all.
    const uint64_t gen = spawned(state, {"flood", "262144"});
    ASSERT_EQ(rec->wait_exit(gen), std::optional<int>(0));
    const auto lines = rec->lines(gen);
    EXPECT_EQ(lines.size(), 8192u);
    for (const auto &line : lines) ASSERT_EQ(line.size(), 63u) << line;
}

TEST(BridgeSupervisor, ShutdownKillsTheDaemonAndReturnsOnceItIsGone) {
    auto rec = Recorder::make();
    BridgeState state(Recorder::host(rec, FAKE_AGENT));
    shutdown_bridge(state);  // nothing running: nothing to do
    const uint64_t gen = spawned(state, {"sleep"});
    shutdown_bridge(state);
    EXPECT_EQ(rec->wait_exit(gen), std::optional<int>(1));
    for (const auto &line : rec->log_lines()) EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos);
}

TEST(BridgeSupervisor, LogsSpawnKillAndExitWithTheTokenMasked) {
    auto rec = Recorder::make();
    BridgeState state(Recorder::host(rec, FAKE_AGENT));
    const uint64_t gen = spawned(state, {"sleep", "login", "--token", "s3cret", "--host", "h"});
    bridge_kill(state);
    ASSERT_TRUE(rec->wait_exit(gen).has_value());
    const std::vector<std::string> logs = rec->log_lines();
    ASSERT_EQ(logs.size(), 3u);
    const std::string spawned_prefix = "INFO bridge daemon spawned (gen 1, pid ";
    EXPECT_EQ(logs[0].rfind(spawned_prefix, 0), 0u) << logs[0];
    const std::string pid =
        logs[0].substr(spawned_prefix.size(), logs[0].find(')') - spawned_prefix.size());
    EXPECT_EQ(logs[0], spawned_prefix + pid + "): bridge sleep login --token *** --host h");
    EXPECT_EQ(logs[1], "INFO killing bridge daemon (gen 1, pid " + pid + ")");
    EXPECT_EQ(logs[2], "INFO bridge daemon exited (gen 1, code Some(1))");
    for (const auto &line : logs) EXPECT_EQ(line.find("s3cret"), std::string::npos);
}

TEST(BridgeSupervisor, OutputLinesGoToTheirOwnLogMaskedNeverToTheApplications) {
    struct Case {
        const char *name;
        std::string line, logged;
    };
    const std::vector<Case> cases = {
        {"a plain line", "\xE2\x9C\x93 Authenticated", "bridge: \xE2\x9C\x93 Authenticated"},
        {"an echoed token", "run: q login --token s3cret --host h",
         "bridge: run: q login --token *** --host h"},
        {"a token at the end", "--token s3cret", "bridge: --token ***"},
        {"a long line is cut", std::string(5000, 'x'), "bridge: " + std::string(1000, 'x')},
    };
    for (const auto &c : cases) EXPECT_EQ(bridge_log_line(c.line), c.logged) << c.name;

    // A flooding daemon: its lines are relayed in full and kept in the output log; the
    // application's log holds only the supervisor's own lines (spawned, exited).
    auto rec = Recorder::make();
    BridgeState state(Recorder::host(rec, FAKE_AGENT));
    const uint64_t gen = spawned(state, {"flood", std::to_string(64 * 10000)});
    ASSERT_EQ(rec->wait_exit(gen), std::optional<int>(0));
    EXPECT_EQ(rec->lines(gen).size(), 20000u);
    EXPECT_EQ(rec->output_log_lines().size(), 20000u);
    const auto logs = rec->log_lines();
    ASSERT_EQ(logs.size(), 2u) << logs.back();
    EXPECT_EQ(logs[0].rfind("INFO bridge daemon spawned (gen ", 0), 0u) << logs[0];
    EXPECT_EQ(logs[1], "INFO bridge daemon exited (gen " + std::to_string(gen) + ", code Some(0))");
}

TEST(BridgeSupervisor, DroppingTheStateKillsTheDaemon) {
    auto rec = Recorder::make();
    uint64_t gen = 0;
    {
        BridgeState state(Recorder::host(rec, FAKE_AGENT));
        gen = spawned(state, {"sleep"});
    }
    EXPECT_EQ(rec->wait_exit(gen), std::optional<int>(1));
}

}  // namespace
}  // namespace quellmoth::bridge_proc
