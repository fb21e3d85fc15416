// The web UI's in-page CDP engine in a real WebKitGTK pane, beside a bare browser_eval in the
// same run: Runtime.evaluate through the engine (median of 200), and the accessibility tree of a
// page of 2,000 elements (median of 20).
// Needs a display: tests/e2e/with-display build/bin/bench_cdp_engine
#include "engine_client.h"
#include "fixture_server.h"
#include "gui_harness.h"
#include "pane_bench.h"

#include <cstdio>

using namespace quellmoth::browser;
using namespace quellmoth::browser::testing;

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    const std::string engine = read_engine_source(QUELLMOTH_CDP_ENGINE_JS);
    if (engine.empty()) {
        std::fprintf(stderr, "no engine at %s\n", QUELLMOTH_CDP_ENGINE_JS);
        return 1;
    }
    FixtureServer server;
    GuiHarness h(1280, 720);
    if (!open_bench_pane(h, "bench", server.url("/page/bench"))) return 1;
    EngineClient client(h, "bench", engine);
    client.rpc("Runtime.evaluate",
               {{"expression",
                 "(document.body.innerHTML = Array.from({length: 500}, (_, i) => "
                 "`<section aria-label=s${i}><h3>Item ${i}</h3><p>text</p><button>Go</button>"
                 "</section>`).join(''), 0)"}});

    const double bare = median_ms(time_calls(200, [&] {
        return h.call("browser_eval", {{"id", "bench"}, {"expr", "1"}}).ok;
    }));
    const double evaluate = median_ms(time_calls(200, [&] {
        return client.rpc("Runtime.evaluate", {{"expression", "1"}})["result"]["value"] == 1;
    }));
    const double tree = median_ms(time_calls(
        20, [&] { return client.rpc("Accessibility.getFullAXTree")["nodes"].size() > 2000; }));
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
