#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fake/fake_app.h"
#include "platform/log.h"
#include "src/lib/setup.h"

namespace {

using namespace quellmoth;
namespace fs = std::filesystem;

class SetupApp : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qm-setup-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("USERPROFILE", (root_ / "home").c_str(), 1);
    }
    void TearDown() override {
        platform::set_log_sink(nullptr);
        unsetenv("USERPROFILE");
        fs::remove_all(root_);
    }
    std::string run(bool visible, std::function<void(platform::fake::FakeWindow &)> tweak = {}) {
        platform::Context ctx;
        ctx.identifier = "com.quellmoth.test";
        ctx.product_name = "quellmoth";
        platform::WindowConfig w;
        w.label = "main";
        w.visible = visible;
        ctx.windows = {w};
        platform::Builder b;
        b.setup(lib::setup_app);
        app_ = std::make_unique<platform::fake::FakeApp>(std::move(b), ctx);
        app_->on_create = [tweak](platform::fake::FakeWindow &fw) {
            fw.monitors = {{"m", {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1040}}, 1}};
            if (tweak) tweak(fw);
        };
        EXPECT_TRUE(app_->start());
        platform::set_log_sink(nullptr);
        std::ifstream in(root_ / "data/com.quellmoth.test/logs/quellmoth.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path root_;
    std::unique_ptr<platform::fake::FakeApp> app_;
};

TEST_F(SetupApp, AVisibleMainWindowIsOnlyFocused) {
    const std::string log = run(true);
    auto *w = app_->fake_window("main");
    EXPECT_EQ(w->calls, (std::vector<std::string>{"is_visible", "set_focus"}));
    EXPECT_NE(log.find("[quellmoth_lib][INFO] Logging initialized with "), std::string::npos);
    EXPECT_NE(log.find("[quellmoth_lib][INFO] 🔍 CLI ARGS: [\""), std::string::npos);
    EXPECT_EQ(log.find("still hidden"), std::string::npos);
}

TEST_F(SetupApp, AHiddenOrUnreadableWindowIsFittedShownAndFocused) {
    for (bool unreadable : {false, true}) {
        const std::string log = run(false, [unreadable](platform::fake::FakeWindow &fw) {
            fw.position = {1800, 900};
            if (unreadable) fw.failing = {"is_visible"};
        });
        auto *w = app_->fake_window("main");
        EXPECT_TRUE(w->visible);
        EXPECT_TRUE(w->focused);
        EXPECT_EQ(w->position, (platform::Position{1120, 440}));
        EXPECT_NE(log.find("Main window still hidden after window-ready hooks; showing it"),
                  std::string::npos);
    }
}

TEST_F(SetupApp, LogLinesBeforeSetupAreNotRecordedAndTheShellIsProvisioned) {
    // The test binary lives beside the build's resources/, as the executable does.
    const bool shipped =
        fs::exists(fs::read_symlink("/proc/self/exe").parent_path() / "resources/busybox");
    const std::string log = run(true);
    EXPECT_EQ(log.find("Clamping"), std::string::npos);
    const std::string dest = (root_ / "home/.quellmoth/shell/sh").string();
    EXPECT_EQ(log.find("provisioned busybox shell -> " + dest) != std::string::npos, shipped);
    EXPECT_EQ(fs::exists(dest), shipped);
    fs::remove(root_ / "data/com.quellmoth.test/logs/quellmoth.log");
    EXPECT_EQ(run(true).find("provisioned"), std::string::npos);  // kept on the next start
}

TEST_F(SetupApp, ALogFolderThatCannotBeMadeFailsTheStart) {
    std::ofstream(root_ / "data") << "a file where the folder should be";
    platform::Context ctx;
    ctx.identifier = "com.quellmoth.test";
    platform::Builder b;
    b.setup(lib::setup_app);
    platform::fake::FakeApp app(std::move(b), ctx);
    EXPECT_FALSE(app.start());
}

}  // namespace
