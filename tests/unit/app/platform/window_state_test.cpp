#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/fake/fake_app.h"
#include "platform/plugins/window_state.h"

namespace {

using namespace quellmoth::platform;
namespace fs = std::filesystem;

class WindowState : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qm-ws-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<fake::FakeApp> make(std::function<void(fake::FakeWindow &)> on_create = {}) {
        Context ctx;
        ctx.identifier = "com.quellmoth.test";
        WindowConfig w;
        w.label = "main";
        w.width = 1200;
        w.height = 900;
        ctx.windows = {w};
        Builder b;
        b.plugin(plugins::window_state_plugin());
        auto app = std::make_unique<fake::FakeApp>(std::move(b), ctx);
        app->on_create = std::move(on_create);
        return app;
    }
    fs::path file() const { return dir_ / "com.quellmoth.test" / ".window-state.json"; }
    fs::path dir_;
};

TEST_F(WindowState, SizeAndPositionSurviveARestartAndNothingElseIsKept) {
    {
        auto app = make();
        ASSERT_TRUE(app->start());
        auto *w = app->fake_window("main");
        w->position = {20, 30};
        w->inner = {900, 600};
        w->visible = true;
        app->exit(0);
    }
    ASSERT_TRUE(fs::exists(file()));
    EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
    std::ifstream in(file());
    const auto saved = Json::parse(in);
    EXPECT_EQ(saved, (Json{{"main", {{"width", 900}, {"height", 600}, {"x", 20}, {"y", 30}}}}));

    auto app = make();
    ASSERT_TRUE(app->start());
    auto *w = app->fake_window("main");
    EXPECT_EQ(w->inner, (Size{900, 600}));
    EXPECT_EQ(w->position, (Position{20, 30}));
}

TEST_F(WindowState, ADamagedFileIsIgnored) {
    fs::create_directories(file().parent_path());
    for (const char *bad :
         {"{not json", "[1,2]", R"({"main":{"width":-5,"height":"x","x":1e99}})"}) {
        std::ofstream(file()) << bad;
        auto app = make([](fake::FakeWindow &w) { w.position = {5, 6}; });
        ASSERT_TRUE(app->start()) << bad;
        auto *w = app->fake_window("main");
        EXPECT_EQ(w->inner, (Size{1200, 900})) << bad;
        EXPECT_EQ(w->position, (Position{5, 6})) << bad;
    }
}

}  // namespace
