// The web UI's in-page CDP engine reached through browser_eval the way the web UI's panes client
// does: the same expression and prelude texts, the installer sent in a second evaluation when
// the page has no engine yet. For the GUI tests and benchmarks of real panes.
#pragma once

#include "gui_harness.h"

#include <fstream>
#include <sstream>
#include <string>

namespace quellmoth::browser::testing {

// The installer's text as the web UI's build made it (a file of the build folder).
inline std::string read_engine_source(const char *path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EngineClient {
  public:
    EngineClient(GuiHarness &h, std::string pane, const std::string &engine)
        : h_(h), pane_(std::move(pane)), engine_(engine) {}

    // One browser_eval: the page's answer, or {"failed": text}.
    nlohmann::json page_eval(const std::string &expr, const std::string &prelude) {
        nlohmann::json args = {{"id", pane_}, {"expr", expr}};
        if (!prelude.empty()) args["prelude"] = prelude;
        BrowserReply r = h_.call("browser_eval", args);
        if (!r.ok) return {{"failed", r.value}};
        nlohmann::json answer = nlohmann::json::parse(r.value.get<std::string>());
        if (answer.value("ok", false) != true) return {{"failed", answer.value("e", "page error")}};
        return answer["v"];
    }

    // One CDP method run in the page.
    nlohmann::json rpc(const std::string &method,
                       nlohmann::json params = nlohmann::json::object()) {
        const std::string args = nlohmann::json(method).dump() + "," + params.dump();
        std::string text;
        if (method == "Runtime.evaluate") text = params.value("expression", "");
        if (method == "Runtime.callFunctionOn")
            text = "(" + params.value("functionDeclaration", "") + ")";
        std::string prelude;
        if (!text.empty())
            prelude = "(window.__qlmPrecompiled||(window.__qlmPrecompiled=new Map)).set(" +
                      nlohmann::json(text).dump() + ",function(){return (" + text + "\n)})";
        ++evaluations;
        nlohmann::json v = page_eval(
            "window.__quellmothCdp?window.__quellmothCdp(" + args + "):{__qlmNoEngine:1}", prelude);
        if (v.is_object() && v.contains("__qlmNoEngine")) {
            ++evaluations;
            v = page_eval("((" + engine_ + ")(),window.__quellmothCdp(" + args + "))", prelude);
        }
        return v;
    }

    int evaluations = 0;

  private:
    GuiHarness &h_;
    std::string pane_;
    const std::string &engine_;
};

}  // namespace quellmoth::browser::testing
