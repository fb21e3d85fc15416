// The updater's two commands as the web UI calls them, through the command map and the
// capability, against the loopback feed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "install_tree.h"
#include "platform/fake/fake_app.h"
#include "platform/updater/updater_plugin.h"

namespace {

using namespace quellmoth::platform;
using fake::FakeApp;

struct Plugin_ : Install {
    std::unique_ptr<FakeApp> app;

    void SetUp() override {
        Install::SetUp();
        Builder b;
        b.plugin(plugins::updater_plugin(config));
        Context ctx;
        WindowConfig w;
        w.label = "main";
        ctx.windows = {w};
        ctx.capability.windows = {"main"};
        ctx.capability.granted = {"plugin:updater|check", "plugin:updater|download_and_install",
                                  "plugin:event|listen"};
        app = std::make_unique<FakeApp>(std::move(b), std::move(ctx));
        ASSERT_TRUE(app->start());
        // The page listens before it installs, as the web UI does.
        ASSERT_TRUE(call("plugin:event|listen", {{"event", "updater-download"}, {"handler", 1}}));
    }
    void TearDown() override { app.reset(); }

    // Calls a command and waits (bounded) for its answer, which comes from a worker thread.
    CommandResult call(const std::string &cmd, Json args = Json::object()) {
        std::mutex mu;
        std::condition_variable cv;
        std::optional<CommandResult> got;
        IpcCall c;
        c.window_label = "main";
        c.top_frame = true;
        c.app_origin = true;
        c.command = cmd;
        c.args = std::move(args);
        c.responder = Responder([&](CommandResult r) {
            std::lock_guard lock(mu);
            got = std::move(r);
            cv.notify_all();
        });
        app->handle_ipc(std::move(c));
        std::unique_lock lock(mu);
        cv.wait_for(lock, std::chrono::seconds(60), [&] { return got.has_value(); });
        lock.unlock();
        app->run_pending();
        return got ? *got : CommandResult::err("no reply");
    }

    std::vector<EventPayload> download_events() {
        std::vector<EventPayload> out;
        for (const auto &[label, e] : app->delivered)
            if (e.event == "updater-download") out.push_back(e.payload);
        return out;
    }

    void serve(const std::string &package, const std::string &sig) {
        server.set_feed(R"({"version":"0.9.64","notes":"Fixes","pub_date":"2026-12-16T00:00:00Z",)"
                        R"("platforms":{"linux-x86_64":{"url":")" +
                        server.url(package) + R"(","signature":")" +
                        base64(FeedServer::fixture(sig)) + R"("}}})");
    }
};

TEST_F(Plugin_, CheckThenInstallReportsTheDownloadAndReplacesTheInstall) {
    serve("/file/quellmoth-update.tar.gz", "quellmoth-update.tar.gz.minisig");
    const auto found = call("plugin:updater|check");
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->dump(), R"({"rid":1,"currentVersion":"0.9.63","version":"0.9.64",)"
                             R"("date":"2026-12-16T00:00:00Z","body":"Fixes"})");
    const auto done = call("plugin:updater|download_and_install", {{"rid", 1}});
    ASSERT_TRUE(done) << done.error();
    EXPECT_TRUE(done->is_null());
    const auto events = download_events();
    ASSERT_GE(events.size(), 3u);
    const auto size = fs::file_size(std::string(UPDATE_FIXTURES) + "/quellmoth-update.tar.gz");
    EXPECT_EQ(events.front().dump(),
              R"({"event":"Started","contentLength":)" + std::to_string(size) + "}");
    EXPECT_EQ(events.back().dump(), R"({"event":"Finished"})");
    uint64_t sum = 0;
    for (size_t i = 1; i + 1 < events.size(); ++i) sum += events[i]["chunkLength"].get<uint64_t>();
    EXPECT_EQ(sum, size);
    EXPECT_EQ(installed(), "quellmoth 0.9.64\n");
    // An installed update is spent.
    EXPECT_EQ(call("plugin:updater|download_and_install", {{"rid", 1}}).error(),
              "no update with resource id 1");
}

TEST_F(Plugin_, NoNewerVersionAnswersNullAndFailuresAnswerTheirText) {
    server.set_feed(
        R"({"version":"0.9.63","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})");
    const auto none = call("plugin:updater|check");
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->is_null());

    serve("/file/quellmoth-tampered.tar.gz", "quellmoth-update.tar.gz.minisig");
    const auto found = call("plugin:updater|check");
    ASSERT_TRUE(found);
    const auto rid = (*found)["rid"].get<uint64_t>();
    EXPECT_EQ(call("plugin:updater|download_and_install", {{"rid", rid}}).error(),
              "signature verification failed");
    EXPECT_EQ(installed(), "quellmoth 0.9.63\n");
    EXPECT_TRUE(leftovers().empty());
    EXPECT_NE(call("plugin:updater|download_and_install").error().find("rid"), std::string::npos);
}

}  // namespace
