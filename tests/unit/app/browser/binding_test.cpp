// The dispatcher's entry over the framework's in-memory application: names, the task runtime,
// the UI-thread post and the responder.
#include "browser/platform_host.h"

#include "platform/fake/fake_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace quellmoth::browser {
namespace {

TEST(Binding, RoutesBrowserCommandsThroughTheAppsTable) {
    platform::Context context;
    context.identifier = "com.quellmoth.desktop";
    platform::WindowConfig w;
    w.label = "main";
    context.windows = {w};
    platform::Builder builder;
    builder.commands(browser_commands());
    platform::fake::FakeApp app(std::move(builder), context);
    ASSERT_TRUE(app.start());

    std::mutex mu;
    std::vector<platform::CommandResult> results;
    auto invoke = [&](const char *name, nlohmann::json args) {
        platform::IpcCall call;
        call.window_label = "main";
        call.top_frame = call.app_origin = true;
        call.command = name;
        call.args = std::move(args);
        call.responder = platform::Responder([&](platform::CommandResult r) {
            std::lock_guard<std::mutex> lock(mu);
            results.push_back(std::move(r));
        });
        app.handle_ipc(std::move(call));
    };
    invoke("Browser_Reload", {{"id", "x"}});
    {
        std::lock_guard<std::mutex> lock(mu);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].error(), "command Browser_Reload not found");
        results.clear();
    }
    invoke("browser_reload", {{"id", "t7:tab2:3"}});
    invoke("browser_navigate", {{"id", "x"}, {"url", "file:///etc/hosts"}, {"nav", 1}});

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        app.run_pending();
        std::lock_guard<std::mutex> lock(mu);
        if (results.size() == 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(results.size(), 2u);
    std::vector<std::string> errors;
    for (const auto &r : results) {
        ASSERT_FALSE(r.ok());
        errors.push_back(r.error());
    }
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors[0], "no native browser t7:tab2:3");
    EXPECT_EQ(errors[1], "refusing to load \"file:///etc/hosts\": only http(s) pages");
}

// A pane's commands run in the order the page sent them: a burst whose work all reaches the UI
// thread answers in that same order (each names a pane that is missing, so each answer says
// which call it was).
TEST(Binding, RunsCommandsInTheOrderTheyCame) {
    platform::Context context;
    context.identifier = "com.quellmoth.desktop";
    platform::WindowConfig w;
    w.label = "main";
    context.windows = {w};
    platform::Builder builder;
    builder.commands(browser_commands());
    platform::fake::FakeApp app(std::move(builder), context);
    ASSERT_TRUE(app.start());

    std::mutex mu;
    std::vector<std::string> errors;
    constexpr int kCalls = 200;
    const char *names[] = {"browser_reload", "browser_destroy", "browser_place", "browser_history"};
    for (int i = 0; i < kCalls; ++i) {
        platform::IpcCall call;
        call.window_label = "main";
        call.top_frame = call.app_origin = true;
        call.command = names[i % 4];
        call.args = {{"id", "p" + std::to_string(i)},
                     {"bounds", {0, 0, 10, 10}},
                     {"visible", true},
                     {"delta", -1}};
        call.responder = platform::Responder([&](platform::CommandResult r) {
            std::lock_guard<std::mutex> lock(mu);
            errors.push_back(r.ok() ? "null" : r.error());
        });
        app.handle_ipc(std::move(call));
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        app.run_pending();
        std::lock_guard<std::mutex> lock(mu);
        if (errors.size() == kCalls) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> lock(mu);
    ASSERT_EQ(errors.size(), size_t(kCalls));
    for (int i = 0; i < kCalls; ++i) {
        // browser_destroy answers null for a pane it does not know.
        EXPECT_EQ(errors[i], i % 4 == 1 ? "null" : "no native browser p" + std::to_string(i))
            << "call " << i;
    }
}

}  // namespace
}  // namespace quellmoth::browser
