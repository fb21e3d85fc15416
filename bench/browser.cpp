// Native browser round trips on real WebKitGTK: browser_eval of a trivial expression (median of
// 500 calls) and browser_snapshot of a 1280x720 pane, PNG and JPEG (median of 20 each).
// Needs a display: tests/e2e/with-display build/bin/bench_browser
#include "fixture_server.h"
#include "gui_harness.h"

#include <algorithm>
#include <cstdio>

using namespace quellmoth::browser;
using namespace quellmoth::browser::testing;
using Clock = std::chrono::steady_clock;

namespace {

double median_ms(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
std::vector<double> time_calls(int n, F call) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        if (!call()) {
            std::fprintf(stderr, "call %d failed\n", i);
            std::exit(1);
        }
        out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    FixtureServer server;
    GuiHarness h(1280, 720);
    h.call("browser_create", {{"id", "bench"},
                              {"url", server.url("/color")},
                              {"bounds", {0, 0, 1280, 720}},
                              {"visible", true}});
    if (!h.wait_load("bench", true, 0)) {
        std::fprintf(stderr, "pane did not load\n");
        return 1;
    }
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
