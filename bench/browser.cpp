// Native browser round trips on real WebKitGTK: browser_eval of a trivial expression (median of
// 500 calls) and browser_snapshot of a 1280x720 pane, PNG and JPEG (median of 20 each).
// Needs a display: tests/e2e/with-display build/bin/bench_browser
#include "fixture_server.h"
#include "gui_harness.h"
#include "pane_bench.h"

#include <cstdio>

using namespace quellmoth::browser;
using namespace quellmoth::browser::testing;

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    FixtureServer server;
    GuiHarness h(1280, 720);
    if (!open_bench_pane(h, "bench", server.url("/color"))) return 1;
    h.pump_for(std::chrono::milliseconds(300));

    auto eval = time_calls(500, [&] {
        return h.call("browser_eval", {{"id", "bench"}, {"expr", "1"}}).ok;
    });
    std::printf("browser_eval round trip: median %.3f ms over %zu calls (target < 5 ms)\n",
                median_ms(eval), eval.size());
    for (const char *format : {"png", "jpeg"}) {
        auto snap = time_calls(20, [&] {
            return h.call("browser_snapshot", {{"id", "bench"}, {"format", format}}).ok;
        });
        std::printf(
            "browser_snapshot 1280x720 %s: median %.1f ms over %zu calls (target < 100 ms)\n",
            format, median_ms(snap), snap.size());
    }
    return 0;
}
