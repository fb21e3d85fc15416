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

TEST(Binding, RoutesBrowserCommandsThroughTheApp) {
    platform::Context context;
    context.identifier = "com.quellmoth.desktop";
    platform::fake::FakeApp app(platform::Builder{}, context);

    std::mutex mu;
    std::vector<platform::CommandResult> results;
    auto invoke = [&](const char *name, nlohmann::json args, bool answered = true) {
        platform::Invocation inv;
        inv.name = name;
        inv.args = std::move(args);
        if (answered)
            inv.responder = platform::Responder([&](platform::CommandResult r) {
                std::lock_guard<std::mutex> lock(mu);
                results.push_back(std::move(r));
            });
        return browser_dispatch(app, inv);
    };
    EXPECT_FALSE(invoke("get_env_var", {{"name", "HOME"}}, false));
    EXPECT_FALSE(invoke("Browser_Reload", {{"id", "x"}}, false));
    ASSERT_TRUE(invoke("browser_reload", {{"id", "t7:tab2:3"}}));
    ASSERT_TRUE(
        invoke("browser_navigate", {{"id", "x"}, {"url", "file:///etc/hosts"}, {"nav", 1}}));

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

}  // namespace
}  // namespace quellmoth::browser
