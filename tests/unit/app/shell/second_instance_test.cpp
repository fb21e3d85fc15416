#include <gtest/gtest.h>

#include "platform/fake/fake_app.h"
#include "src/lib/second_instance.h"
#include "tests/support/log_capture.h"

namespace {

using namespace quellmoth;

std::unique_ptr<platform::fake::FakeApp> make(const char *label) {
    platform::Context ctx;
    ctx.identifier = "test.second";
    platform::WindowConfig w;
    w.label = label;
    w.visible = false;
    ctx.windows = {w};
    auto app = std::make_unique<platform::fake::FakeApp>(platform::Builder{}, ctx);
    EXPECT_TRUE(app->start());
    return app;
}

TEST(SecondInstance, LogsTheMaskedArgumentsAndBringsTheMainWindowForward) {
    auto log = test::LogCapture::install();
    auto app = make("main");
    auto *w = app->fake_window("main");
    w->minimized = true;
    w->failing = {"show"};  // a failing step does not stop the next
    lib::on_second_instance(*app, {"/bin/q", "quellmoth://auth/login?token=abc", "-d"}, "/tmp");
    EXPECT_EQ(w->calls, (std::vector<std::string>{"show", "unminimize", "set_focus"}));
    EXPECT_FALSE(w->minimized);
    EXPECT_TRUE(w->focused);
    EXPECT_FALSE(w->devtools_open);  // the flag counts only at start-up
    EXPECT_EQ(log->lines(), (std::vector<std::string>{
                                "[quellmoth_lib][INFO] Forwarding secondary-instance arguments: "
                                "[\"/bin/q\", \"quellmoth://auth/login?[masked]\", \"-d\"]"}));
    platform::set_log_sink(nullptr);
}

TEST(SecondInstance, WithoutAMainWindowOnlyTheLineIsWritten) {
    auto log = test::LogCapture::install();
    auto app = make("other");
    lib::on_second_instance(*app, {"/bin/q"}, "/");
    EXPECT_TRUE(app->fake_window("other")->calls.empty());
    EXPECT_EQ(log->lines().size(), 1u);
    platform::set_log_sink(nullptr);
}

}  // namespace
