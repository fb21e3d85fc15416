#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fake/fake_app.h"
#include "src/bridge_proc/bridge_supervisor.h"
#include "src/lib/commands.h"
#include "src/lib/process_args.h"
#include "tests/support/log_capture.h"

namespace {

using namespace quellmoth;
using platform::CommandResult;
using platform::Json;

class Dispatcher : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::Context ctx;
        ctx.identifier = "test.dispatch";
        platform::WindowConfig w;
        w.label = "main";
        ctx.windows = {w};
        platform::Builder b;
        bridge_proc::BridgeHost host;
        host.emit = [](std::string_view, const nlohmann::ordered_json &) {};
        host.log = [](bridge_proc::LogLevel, const std::string &) {};
        host.mask = [](const std::vector<std::string> &a) { return a; };
        b.manage(std::make_shared<bridge_proc::BridgeState>(host));
        b.commands(lib::app_commands());
        app_ = std::make_unique<platform::fake::FakeApp>(std::move(b), ctx);
        ASSERT_TRUE(app_->start());
        log_ = test::LogCapture::install();
    }
    void TearDown() override { platform::set_log_sink(nullptr); }

    CommandResult call(const std::string &name, Json args = Json::object()) {
        std::optional<CommandResult> got;
        platform::IpcCall c;
        c.window_label = "main";
        c.top_frame = c.app_origin = true;
        c.command = name;
        c.args = std::move(args);
        c.responder = platform::Responder([&](CommandResult r) { got = std::move(r); });
        app_->handle_ipc(std::move(c));
        app_->run_pending();
        EXPECT_TRUE(got) << name;
        return got ? *got : CommandResult::err("no reply");
    }
    std::unique_ptr<platform::fake::FakeApp> app_;
    std::shared_ptr<test::LogCapture> log_;
};

TEST_F(Dispatcher, GetEnvVarRepliesTheValueButLogsOnlyTheMask) {
    setenv("QM_TEST_VAR", "s3cret", 1);
    auto r = call("get_env_var", {{"name", "QM_TEST_VAR"}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), "s3cret");
    EXPECT_EQ(log_->lines(),
              (std::vector<std::string>{
                  "[quellmoth_lib][INFO] Getting environment variable: QM_TEST_VAR",
                  "[quellmoth_lib][INFO] Environment variable QM_TEST_VAR = [masked]"}));
}

TEST_F(Dispatcher, GetEnvVarUnsetOrNotTextIsNullWithOneLine) {
    unsetenv("QM_TEST_UNSET");
    setenv("QM_TEST_BINARY", "\xff\xfe", 1);
    for (const char *name : {"QM_TEST_UNSET", "QM_TEST_BINARY"}) {
        auto log = test::LogCapture::install();
        auto r = call("get_env_var", {{"name", name}});
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r.value().is_null()) << name;
        EXPECT_EQ(log->lines().size(), 1u) << name;
    }
}

TEST_F(Dispatcher, MissingOrIllTypedArgumentsAreRefusedBeforeTheCommandRuns) {
    auto r = call("get_env_var");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(),
              "invalid args `name` for command `get_env_var`: command get_env_var missing required "
              "key name");
    EXPECT_FALSE(call("get_env_var", {{"name", 5}}).ok());
    EXPECT_FALSE(call("open_external_url").ok());
    EXPECT_FALSE(call("bridge_spawn", {{"args", "login"}}).ok());
    EXPECT_FALSE(call("bridge_exec", {{"args", {1, 2}}}).ok());
    EXPECT_TRUE(log_->lines().empty());
}

TEST_F(Dispatcher, NamesMatchExactly) {
    for (const char *name :
         {"Get_Env_Var", "get_env_var ", "GET_CLI_ARGS", "", "bridge", "browser_"}) {
        auto r = call(name, {{"name", "HOME"}});
        ASSERT_FALSE(r.ok()) << name;
        EXPECT_EQ(r.error(), "command " + std::string(name) + " not found");
    }
}

TEST_F(Dispatcher, SimpleCommandsReply) {
    auto args = call("get_cli_args");
    ASSERT_TRUE(args.ok());
    const auto expected = lib::process_args();
    ASSERT_EQ(args.value().size(), expected.size());
    EXPECT_EQ(args.value()[0], expected[0]);

    auto cwd = call("get_current_working_directory");
    ASSERT_TRUE(cwd.ok());
    char buf[4096];
    EXPECT_EQ(cwd.value(), std::string(getcwd(buf, sizeof buf)));

    auto dev = call("open_devtools");
    ASSERT_TRUE(dev.ok());
    EXPECT_TRUE(app_->fake_window("main")->devtools_open);

    auto kill = call("bridge_kill");
    ASSERT_TRUE(kill.ok());
    EXPECT_TRUE(kill.value().is_null());

    auto refused = call("open_external_url", {{"url", "file:///etc/passwd"}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Not allowed to open url file:///etc/passwd");
}

TEST_F(Dispatcher, ExternalUrlIsLoggedWithoutItsQuery) {
    (void)call("open_external_url", {{"url", "javascript:alert(1)?token=x"}});
    for (const auto &l : log_->lines()) EXPECT_EQ(l.find("token=x"), std::string::npos) << l;
}

}  // namespace
