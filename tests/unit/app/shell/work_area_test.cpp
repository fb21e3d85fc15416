#include <gtest/gtest.h>

#include "platform/fake/fake_app.h"
#include "src/lib/work_area.h"
#include "tests/support/log_capture.h"

namespace {

using quellmoth::lib::clamp_to_work_area;
using quellmoth::platform::Monitor;
using quellmoth::platform::Position;
using quellmoth::platform::Rect;
using quellmoth::platform::Size;
using quellmoth::platform::fake::FakeWindow;

Monitor monitor(int x, int y, uint32_t w, uint32_t h, Rect work) {
    return {"m", {{x, y}, {w, h}}, work, 1};
}
Monitor monitor(int x, int y, uint32_t w, uint32_t h) {
    return monitor(x, y, w, h, {{x, y}, {w, h}});
}

struct Case {
    const char *name;
    Position pos;
    Size outer;
    Size frame;
    std::vector<Monitor> monitors;
    std::optional<Monitor> primary;
    // Expected:
    Position new_pos;
    Size new_outer;
    const char *log;  // "" for no line
};

TEST(ClampToWorkArea, Table) {
    const Monitor laptop = monitor(0, 0, 1920, 1080, {{0, 0}, {1920, 1040}});
    const Monitor left = monitor(0, 0, 1920, 1080);
    const Monitor right = monitor(1920, 0, 1920, 1080, {{1920, 0}, {1920, 1000}});
    const Monitor small = monitor(0, 0, 1024, 768);
    const Monitor offset = monitor(0, 0, 1920, 1080, {{48, 0}, {1872, 1080}});
    const std::vector<Case> cases = {
        {"fits: nothing happens",
         {100, 100},
         {800, 600},
         {0, 0},
         {laptop},
         laptop,
         {100, 100},
         {800, 600},
         ""},
        {"too large, off the left edge, with a frame",
         {-50, 20},
         {2000, 1200},
         {16, 39},
         {laptop},
         laptop,
         {0, 0},
         {1920, 1040},
         "Clamping window to work area: 1920x1040 at (0, 0)"},
        {"past the bottom right: moved, not resized",
         {1800, 900},
         {800, 600},
         {0, 0},
         {laptop},
         laptop,
         {1120, 440},
         {800, 600},
         "Clamping window to work area: 800x600 at (1120, 440)"},
        {"exactly half on each of two monitors: the later one wins",
         {1520, 100},
         {800, 1000},
         {0, 0},
         {left, right},
         left,
         {1920, 0},
         {800, 1000},
         "Clamping window to work area: 800x1000 at (1920, 0)"},
        {"more on the first monitor: it wins",
         {1000, 100},
         {800, 600},
         {0, 0},
         {left, right},
         right,
         {1000, 100},
         {800, 600},
         ""},
        {"off every monitor: the primary's work area",
         {-5000, -5000},
         {800, 600},
         {0, 0},
         {left, right},
         right,
         {1920, 0},
         {800, 600},
         "Clamping window to work area: 800x600 at (1920, 0)"},
        {"off every monitor and no primary: left alone",
         {-5000, -5000},
         {800, 600},
         {0, 0},
         {left, right},
         std::nullopt,
         {-5000, -5000},
         {800, 600},
         ""},
        {"task bar on the left",
         {0, 100},
         {800, 600},
         {0, 0},
         {offset},
         offset,
         {48, 100},
         {800, 600},
         "Clamping window to work area: 800x600 at (48, 100)"},
        {"larger than every monitor",
         {10, 10},
         {5000, 4000},
         {10, 30},
         {small, laptop},
         small,
         {0, 0},
         {1920, 1040},
         "Clamping window to work area: 1920x1040 at (0, 0)"},
        {"position fits but height does not",
         {0, 0},
         {1000, 1100},
         {0, 0},
         {laptop},
         laptop,
         {0, 0},
         {1000, 1040},
         "Clamping window to work area: 1000x1040 at (0, 0)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto log = quellmoth::test::LogCapture::install();
        FakeWindow w("main");
        w.position = c.pos;
        w.outer = c.outer;
        w.inner = {c.outer.width - c.frame.width, c.outer.height - c.frame.height};
        w.monitors = c.monitors;
        w.primary = c.primary;
        clamp_to_work_area(w);
        EXPECT_EQ(w.position, c.new_pos);
        EXPECT_EQ(w.outer, c.new_outer);
        const auto lines = log->lines();
        if (*c.log) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], std::string("[quellmoth_lib][INFO] ") + c.log);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    quellmoth::platform::set_log_sink(nullptr);
}

TEST(ClampToWorkArea, InnerSizeIsSetSoTheOuterSizeFits) {
    FakeWindow w("main");
    w.position = {-50, 20};
    w.outer = {2000, 1200};
    w.inner = {1984, 1161};
    const Monitor m = monitor(0, 0, 1920, 1080, {{0, 0}, {1920, 1040}});
    w.monitors = {m};
    clamp_to_work_area(w);
    EXPECT_EQ(w.inner, (Size{1904, 1001}));
}

TEST(ClampToWorkArea, FailedReadsLeaveTheWindowAloneAndFailedSetsAreLogged) {
    for (const char *failing :
         {"outer_position", "outer_size", "inner_size", "available_monitors"}) {
        FakeWindow w("main");
        w.position = {1800, 900};
        w.monitors = {monitor(0, 0, 1920, 1040)};
        w.failing = {failing};
        clamp_to_work_area(w);
        EXPECT_EQ(w.position, (Position{1800, 900})) << failing;
    }
    FakeWindow empty("main");
    empty.position = {1800, 900};
    clamp_to_work_area(empty);  // no monitors
    EXPECT_EQ(empty.position, (Position{1800, 900}));

    auto log = quellmoth::test::LogCapture::install();
    FakeWindow w("main");
    w.position = {1800, 900};
    w.outer = w.inner = {800, 600};
    w.monitors = {monitor(0, 0, 1920, 1040)};
    w.failing = {"set_size"};
    clamp_to_work_area(w);
    EXPECT_EQ(w.position, (Position{1120, 440}));  // moving is still attempted
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "[quellmoth_lib][ERROR] Failed to set window size: fake failure");
    quellmoth::platform::set_log_sink(nullptr);
}

TEST(FitWindowOnReady, FitsAndShowsTheCreatedWindow) {
    quellmoth::platform::Context ctx;
    ctx.identifier = "test.fit";
    quellmoth::platform::WindowConfig cfg;
    cfg.label = "main";
    cfg.width = 800;
    cfg.height = 600;
    cfg.visible = false;
    ctx.windows = {cfg};
    quellmoth::platform::Builder b;
    b.plugin(quellmoth::lib::window_work_area_plugin());
    quellmoth::platform::fake::FakeApp app(std::move(b), ctx);
    app.on_create = [](FakeWindow &w) {
        w.position = {1800, 900};
        w.monitors = {monitor(0, 0, 1920, 1040)};
    };
    ASSERT_TRUE(app.start());
    auto *w = app.fake_window("main");
    EXPECT_TRUE(w->visible);
    EXPECT_EQ(w->position, (Position{1120, 440}));
}

}  // namespace
