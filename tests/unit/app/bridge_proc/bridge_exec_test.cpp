#include "src/bridge_proc/bridge_exec.h"

#include <gtest/gtest.h>

#include "src/bridge_proc/bridge_supervisor.h"
#include "tests/unit/app/bridge_proc/recorder.h"

namespace quellmoth::bridge_proc {
namespace {

using namespace std::chrono_literals;

nlohmann::ordered_json run(const std::vector<std::string> &args) {
    auto reply = bridge_exec(args, FAKE_AGENT);
    if (!reply) {
        ADD_FAILURE() << "bridge_exec failed: " << reply.error();
        return {};
    }
    return reply.value();
}

TEST(BridgeExec, AllowListIsExactAndTheRefusalShowsTheFirstArgument) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{}, "None"},
        {{"login"}, "Some(\"login\")"},
        {{"WHOAMI"}, "Some(\"WHOAMI\")"},
        {{" whoami"}, "Some(\" whoami\")"},
        {{"who\"ami\\\n\t\x1b"}, "Some(\"who\\\"ami\\\\\\n\\t\\u{1b}\")"},
        {{"--version2"}, "Some(\"--version2\")"},
    };
    for (const auto &[args, shown] : refused) {
        auto reply = bridge_exec(args, FAKE_AGENT);
        ASSERT_FALSE(reply.ok()) << shown;
        EXPECT_EQ(reply.error(), "bridge_exec: subcommand not allowed: " + shown);
    }
    for (const std::string first : {"--version", "whoami", "logout"}) {
        EXPECT_FALSE(bridge_exec_refusal({first, "--profile", "dev"}).has_value()) << first;
    }
}

TEST(BridgeExec, RepliesCodeAndBothOutputsInKeyOrder) {
    EXPECT_EQ(run({"--version"}).dump(), R"({"code":0,"stdout":"fake-agent 1.0\n","stderr":""})");
    EXPECT_EQ(run({"logout"}).dump(), R"({"code":1,"stdout":"","stderr":""})");
    // Later arguments reach the child unchanged, after "bridge".
    EXPECT_EQ(run({"whoami", "--profile", "dev"})["stdout"], "bridge\nwhoami\n--profile\ndev\n");
    EXPECT_EQ(run({"whoami", "--bad-stderr"})["stderr"], "bad \xEF\xBF\xBD\xEF\xBF\xBD end");
}

TEST(BridgeExec, ReadsOneMebibyteOnBothStreamsWithoutDeadlock) {
    const auto reply = run({"whoami", "--flood", "1048576"});
    EXPECT_EQ(reply["code"], 0);
    EXPECT_EQ(reply["stdout"].get<std::string>(), std::string(1048576, 'o'));
    EXPECT_EQ(reply["stderr"].get<std::string>(), std::string(1048576, 'e'));
}

TEST(BridgeExec, AHungChildIsStoppedAndReportedAsAnError) {
    auto done = bridge_exec_blocking(FAKE_AGENT, {"whoami", "--hang"}, 1s);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "bridge_exec: the bridge did not finish within 1s and was stopped");
}

TEST(BridgeExec, AMissingExecutableIsTheSystemsError) {
    auto done = bridge_exec_blocking("/nonexistent/quellmoth", {"whoami"});
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "No such file or directory");
}

TEST(BridgeExec, AChildHoldsNoDescriptorButItsStandardOnes) {
    // A daemon running at the same time has pipes open in this process; none may leak.
    auto rec = testing::Recorder::make();
    BridgeState state(testing::Recorder::host(rec, FAKE_AGENT));
    const auto gen = spawn_bridge(state, {"sleep"});
    ASSERT_TRUE(gen.ok());
    EXPECT_EQ(run({"whoami", "--list-fds"})["stdout"], "0\n1\n2\n");
    bridge_kill(state);
    EXPECT_TRUE(rec->wait_exit(gen.value()).has_value());
}

TEST(BridgeExec, TheRealExecutableAnswersItsVersion) {
    auto reply = bridge_exec({"--version"}, QUELLMOTH_EXE);
    ASSERT_TRUE(reply.ok());
    const auto &json = reply.value();
    EXPECT_EQ(json["code"], 0);
    EXPECT_FALSE(json["stdout"].get<std::string>().empty());
}

}  // namespace
}  // namespace quellmoth::bridge_proc
