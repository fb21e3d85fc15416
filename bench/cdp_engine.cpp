// The web UI's in-page CDP engine in a real WebKitGTK pane, beside a bare browser_eval in the
// same run: Runtime.evaluate through the engine (median of 200), and the accessibility tree of a
// page of 2,000 elements (median of 20).
// Needs a display: tests/e2e/with-display build/bin/bench_cdp_engine
#include "engine_client.h"
#include "fixture_server.h"
#include "gui_harness.h"

#include <algorithm>
#include <cstdio>

using namespace quellmoth::browser;
using namespace quellmoth::browser::testing;
using Clock = std::chrono::steady_clock;

namespace {

template <class F>
double median_ms(int n, F call) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        if (!call()) {
            std::fprintf(stderr, "call %d failed\n", i);
            std::exit(1);
        }
        out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(out.begin(), out.end());
    return out[out.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    const std::string engine = read_engine_source(QUELLMOTH_CDP_ENGINE_JS);
    if (engine.empty()) {
        std::fprintf(stderr, "no engine at %s\n", QUELLMOTH_CDP_ENGINE_JS);
        return 1;
    }
    FixtureServer server;
    GuiHarness h(1280, 720);
    h.call("browser_create", {{"id", "bench"},
                              {"url", server.url("/page/bench")},
                              {"bounds", {0, 0, 1280, 720}},
                              {"visible", true}});
    if (!h.wait_load("bench", true, 0)) {
        std::fprintf(stderr, "pane did not load\n");
        return 1;
    }
    EngineClient client(h, "bench", engine);
    client.rpc("Runtime.evaluate",
               {{"expression",
                 "(document.body.innerHTML = Array.from({length: 500}, (_, i) => "
                 "`<section aria-label=s${i}><h3>Item ${i}</h3><p>text</p><button>Go</button>"
                 "</section>`).join(''), 0)"}});

    const double bare = median_ms(200, [&] {
        return h.call("browser_eval", {{"id", "bench"}, {"expr", "1"}}).ok;
    });
    const double evaluate = median_ms(200, [&] {
        return client.rpc("Runtime.evaluate", {{"expression", "1"}})["result"]["value"] == 1;
    });
    const double tree = median_ms(
        20, [&] { return client.rpc("Accessibility.getFullAXTree")["nodes"].size() > 2000; });
    std::printf("browser_eval of \"1\": median %.3f ms over 200 calls (reference)\n", bare);
    std::printf(
        "Runtime.evaluate through the engine: median %.3f ms over 200 calls (%.2fx the "
        "reference)\n",
        evaluate, evaluate / bare);
    std::printf(
        "Accessibility.getFullAXTree of 2,000 elements: median %.3f ms over 20 calls "
        "(%.1fx the reference)\n",
        tree, tree / bare);
    return 0;
}
