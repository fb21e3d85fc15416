// What the benchmarks of real WebKitGTK panes share: a visible 1280x720 pane on a fixture page,
// and timed calls with their median.
#pragma once

#include "gui_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quellmoth::browser::testing {

inline double median_ms(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each call's time in milliseconds; a failed call ends the benchmark.
template <class F>
std::vector<double> time_calls(int n, F call) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!call()) {
            std::fprintf(stderr, "call %d failed\n", i);
            std::exit(1);
        }
        out.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return out;
}

// A shown pane filling the window at `url`, its first load finished; false when it did not load.
inline bool open_bench_pane(GuiHarness &h, const std::string &id, const std::string &url) {
    h.call("browser_create",
           {{"id", id}, {"url", url}, {"bounds", {0, 0, 1280, 720}}, {"visible", true}});
    if (!h.wait_load(id, true, 0)) {
        std::fprintf(stderr, "pane did not load\n");
        return false;
    }
    return true;
}

}  // namespace quellmoth::browser::testing
