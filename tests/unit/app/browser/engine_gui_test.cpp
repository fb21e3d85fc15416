// The web UI's in-page CDP engine in a real WebKitGTK pane: the built installer text injected
// through browser_eval with the panes client's expression and prelude, as the web UI sends them.
#include "engine_client.h"
#include "fixture_server.h"
#include "gui_harness.h"

#include <gtest/gtest.h>

#include <memory>

namespace quellmoth::browser::testing {
namespace {

class EngineGui : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new FixtureServer();
        harness = new GuiHarness();
        engine = new std::string(read_engine_source(QUELLMOTH_CDP_ENGINE_JS));
    }
    static void TearDownTestSuite() {
        delete harness;
        delete server;
        delete engine;
    }

    void open(const std::string &id, const std::string &path) {
        ASSERT_FALSE(engine->empty()) << QUELLMOTH_CDP_ENGINE_JS;
        ASSERT_TRUE(h().call("browser_create", {{"id", id},
                                                {"url", server->url(path)},
                                                {"bounds", {0, 0, 800, 600}},
                                                {"visible", true}})
                        .ok);
        ASSERT_TRUE(h().wait_load(id, true, 0)) << id;
        pane = id;
        client = std::make_unique<EngineClient>(h(), id, *engine);
    }

    nlohmann::json page_eval(const std::string &expr, const std::string &prelude) {
        return client->page_eval(expr, prelude);
    }
    nlohmann::json rpc(const std::string &method,
                       nlohmann::json params = nlohmann::json::object()) {
        return client->rpc(method, std::move(params));
    }

    nlohmann::json value(const std::string &expression) {
        return rpc("Runtime.evaluate", {{"expression", expression}})["result"]["value"];
    }

    int node(const std::string &selector) {
        return rpc("DOM.querySelector", {{"selector", selector}})["nodeId"].get<int>();
    }

    void click(const std::string &selector) {
        auto q = rpc("DOM.getBoxModel", {{"nodeId", node(selector)}})["model"]["content"];
        const double x = (q[0].get<double>() + q[2].get<double>()) / 2;
        const double y = (q[1].get<double>() + q[5].get<double>()) / 2;
        for (const char *type : {"mousePressed", "mouseReleased"})
            rpc("Input.dispatchMouseEvent",
                {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}});
    }

    // A page body set up by the agent's own script, with a log of the events it sees.
    void set_body(const std::string &html) {
        value("(document.body.innerHTML = " + nlohmann::json(html).dump() +
              ", window.log = [], window.submits = 0,"
              " ['click', 'input', 'change'].forEach((t) => document.addEventListener(t,"
              " (e) => log.push(e.type + ':' + e.target.id), true)),"
              " document.addEventListener('submit', (e) => { e.preventDefault(); submits++; }),"
              " 0)");
    }

    void destroy_pane() { EXPECT_TRUE(h().call("browser_destroy", {{"id", pane}}).ok); }

    GuiHarness &h() { return *harness; }

    static FixtureServer *server;
    static GuiHarness *harness;
    static std::string *engine;
    std::string pane;
    std::unique_ptr<EngineClient> client;
};

FixtureServer *EngineGui::server = nullptr;
GuiHarness *EngineGui::harness = nullptr;
std::string *EngineGui::engine = nullptr;

TEST_F(EngineGui, InstallsOnceAndAnswersTheDomAndRuntime) {
    open("e1", "/page/engine");
    EXPECT_EQ(rpc("DOM.enable"), nlohmann::json::object());
    EXPECT_EQ(client->evaluations, 2);
    rpc("DOM.getDocument");
    EXPECT_EQ(client->evaluations, 3);
    EXPECT_NE(rpc("Overlay.highlightNode")
                  .value("failed", "")
                  .find("Overlay.highlightNode is not handled by the Quellmoth shim CDP engine"),
              std::string::npos);

    EXPECT_EQ(rpc("Runtime.evaluate", {{"expression", "6 * 7"}})["result"],
              (nlohmann::json{{"type", "number"}, {"value", 42}}));
    auto handle = rpc("Runtime.evaluate", {{"expression", "6 * 7"}, {"returnByValue", false}});
    EXPECT_TRUE(handle["result"].contains("objectId"));
    auto el = rpc("Runtime.evaluate", {{"expression", "document.body"}})["result"];
    EXPECT_EQ(el["subtype"], "node");
    EXPECT_EQ(el["className"], "BODY");
    auto called = rpc("Runtime.callFunctionOn",
                      {{"objectId", el["objectId"]},
                       {"functionDeclaration", "function (s) { return this.tagName + s; }"},
                       {"arguments", nlohmann::json::array({nlohmann::json{{"value", "!"}}})}});
    EXPECT_EQ(called["result"]["value"], "BODY!");

    set_body("<p id=gone>x</p>");
    const int gone = node("#gone");
    value("document.getElementById('gone').remove()");
    EXPECT_NE(rpc("DOM.describeNode", {{"nodeId", gone}})
                  .value("failed", "")
                  .find("No node with id " + std::to_string(gone) + " (stale)"),
              std::string::npos);
    EXPECT_EQ(rpc("DOM.querySelector", {{"selector", ".none"}})["nodeId"], 0);
    destroy_pane();
}

// WebKit's stack holds only the frames: the description leads with the error and its message.
TEST_F(EngineGui, ExceptionsCarryTheirMessage) {
    open("e6", "/page/errors");
    struct Case {
        const char *expression;
        const char *starts;
    } cases[] = {
        {"(() => { throw new Error('boom'); })()", "Error: boom\n"},
        {"null.x", "TypeError: "},
        {"(() => { throw 'plain'; })()", "plain"},
    };
    for (const Case &c : cases) {
        auto out = rpc("Runtime.evaluate", {{"expression", c.expression}});
        const std::string d = out["exceptionDetails"]["exception"]["description"];
        EXPECT_EQ(d.rfind(c.starts, 0), 0u) << c.expression << ": " << d;
    }
    destroy_pane();
}

TEST_F(EngineGui, RolesAndNames) {
    open("e2", "/page/roles");
    set_body(
        "<h2 id=h>Title</h2><button id=hb aria-hidden=true>Secret</button>"
        "<section id=s1></section><section id=s2 aria-label=Settings></section>"
        "<a id=long href='#'>" +
        std::string(250, 'x') +
        "</a><label for=cb>Agree</label><input id=cb type=checkbox checked>"
        "<div id=none style='display:none'>x</div>");
    auto nodes = rpc("Accessibility.getFullAXTree")["nodes"];
    ASSERT_TRUE(nodes.is_array());
    EXPECT_EQ(nodes[0]["role"]["value"], "RootWebArea");
    EXPECT_EQ(nodes[0]["name"]["value"], "/page/roles");
    struct Case {
        const char *selector, *role, *name;
        bool ignored;
    };
    for (const Case &c :
         {Case{"#h", "heading", "Title", false}, Case{"#hb", "button", "", true},
          Case{"#s1", "generic", "", false}, Case{"#s2", "region", "Settings", false},
          Case{"#long", "link", "", false}, Case{"#cb", "checkbox", "Agree", false},
          Case{"#none", "generic", "", true}}) {
        const int id = node(c.selector);
        nlohmann::json found;
        for (const auto &n : nodes)
            if (n.value("backendDOMNodeId", 0) == id) found = n;
        ASSERT_TRUE(found.is_object()) << c.selector;
        EXPECT_EQ(found["role"]["value"], c.role) << c.selector;
        EXPECT_EQ(found["name"]["value"], c.name) << c.selector;
        EXPECT_EQ(found["ignored"], c.ignored) << c.selector;
    }
    destroy_pane();
}

TEST_F(EngineGui, OneClickPerReleaseEnterAndInsertText) {
    open("e3", "/page/input");
    set_body(
        "<input id=cb type=checkbox><form id=f><button id=go>Send</button></form>"
        "<form id=ef><input id=ei value=q></form><input id=it value='hello world'>");
    click("#cb");
    EXPECT_EQ(value("document.getElementById('cb').checked"), true);
    click("#go");
    EXPECT_EQ(value("window.submits"), 1);
    EXPECT_EQ(value("log.filter((l) => l === 'click:cb' || l === 'click:go').length"), 2);

    value(
        "(document.getElementById('ei').addEventListener('keydown', (e) => { if (window.prevent) "
        "e.preventDefault(); }), document.getElementById('ei').focus(), 0)");
    for (bool prevent : {true, false}) {
        value(std::string("(window.prevent = ") + (prevent ? "true" : "false") +
              ", window.submits = 0)");
        rpc("Input.dispatchKeyEvent", {{"type", "keyDown"},
                                       {"key", "Enter"},
                                       {"code", "Enter"},
                                       {"windowsVirtualKeyCode", 13}});
        EXPECT_EQ(value("window.submits"), prevent ? 0 : 1) << "preventDefault " << prevent;
    }

    value(
        "(document.getElementById('it').focus(), "
        "document.getElementById('it').setSelectionRange(6, "
        "11), log.length = 0)");
    rpc("Input.insertText", {{"text", "there"}});
    EXPECT_EQ(value("document.getElementById('it').value"), "hello there");
    EXPECT_EQ(value("log"), (nlohmann::json{"input:it", "change:it"}));

    // A key-down that carries its text (as standard clients type) puts it in the field, unless a
    // handler took the key; Enter's carriage return adds nothing to an input.
    value("(document.getElementById('it').value = '', 0)");
    for (const char *key : {"N", "o", "Enter"}) {
        rpc("Input.dispatchKeyEvent", {{"type", "keyDown"},
                                       {"key", key},
                                       {"text", std::string(key) == "Enter" ? "\r" : key}});
        rpc("Input.dispatchKeyEvent", {{"type", "keyUp"}, {"key", key}});
    }
    EXPECT_EQ(value("document.getElementById('it').value"), "No");
    value(
        "(document.getElementById('it').addEventListener('keydown', (e) => e.preventDefault()), "
        "0)");
    rpc("Input.dispatchKeyEvent", {{"type", "keyDown"}, {"key", "x"}, {"text", "x"}});
    EXPECT_EQ(value("document.getElementById('it').value"), "No");
    destroy_pane();
}

// Where a client clicks: one quad per box of the element in the viewport, an error for one that
// has no box (a client that took the origin for its box would click something else), and an
// element below the fold brought into view first.
TEST_F(EngineGui, ContentQuadsAndScrolling) {
    open("e8", "/page/quads");
    set_body(
        "<button id=shown style='position:absolute;left:20px;top:30px;width:100px;height:40px'>"
        "Shown</button><button id=none style='display:none'>None</button>"
        "<div style='width:120px;font:16px monospace'><a id=wrapped href=#>one two three four five"
        " six seven</a></div><div style='height:3000px'></div><button id=below>Below</button>");
    auto quads = rpc("DOM.getContentQuads", {{"nodeId", node("#shown")}});
    EXPECT_EQ(quads["quads"], nlohmann::json::parse("[[20,30,120,30,120,70,20,70]]")) << quads;
    auto by_handle =
        rpc("DOM.getContentQuads",
            {{"objectId",
              rpc("Runtime.evaluate",
                  {{"expression", "document.getElementById('shown')"}})["result"]["objectId"]}});
    EXPECT_EQ(by_handle, quads);
    EXPECT_GT(rpc("DOM.getContentQuads", {{"nodeId", node("#wrapped")}})["quads"].size(), 1u);
    EXPECT_EQ(rpc("DOM.getContentQuads", {{"nodeId", node("#none")}}).value("failed", ""),
              "Could not compute content quads.");
    EXPECT_EQ(rpc("DOM.getBoxModel", {{"nodeId", node("#none")}}).value("failed", ""),
              "Could not compute box model.");
    EXPECT_EQ(rpc("DOM.scrollIntoViewIfNeeded", {{"nodeId", node("#none")}}).value("failed", ""),
              "Node does not have a layout object");

    const int below = node("#below");
    EXPECT_GT(rpc("DOM.getContentQuads", {{"nodeId", below}})["quads"][0][1].get<double>(),
              value("innerHeight").get<double>());
    EXPECT_EQ(rpc("DOM.scrollIntoViewIfNeeded", {{"nodeId", below}}), nlohmann::json::object());
    auto q = rpc("DOM.getContentQuads", {{"nodeId", below}})["quads"][0];
    EXPECT_GE(q[1].get<double>(), 0);
    EXPECT_LE(q[5].get<double>(), value("innerHeight").get<double>());
    // Already in view: nothing moves.
    const double scrolled = value("scrollY").get<double>();
    rpc("DOM.scrollIntoViewIfNeeded", {{"nodeId", below}});
    EXPECT_EQ(value("scrollY").get<double>(), scrolled);
    destroy_pane();
}

TEST_F(EngineGui, HistoryEntries) {
    open("e4", "/page/history");
    auto first = rpc("Page.getNavigationHistory");
    EXPECT_EQ(first["currentIndex"], 0);
    ASSERT_EQ(first["entries"].size(), 2u);
    EXPECT_EQ(first["entries"][0]["url"], server->url("/page/history"));
    value("history.pushState({}, '', '/page/history2')");
    auto second = rpc("Page.getNavigationHistory");
    EXPECT_EQ(second["currentIndex"], 1);
    EXPECT_EQ(second["entries"][0]["id"], -1);
    EXPECT_EQ(second["entries"][1]["url"], server->url("/page/history2"));
    destroy_pane();
}

// The fixture's policy forbids every script and evaluation: the engine still installs, and the
// agent's expressions run from the prelude's filing.
TEST_F(EngineGui, StrictContentSecurityPolicy) {
    open("e5", "/csp");
    EXPECT_EQ(value("document.title"), "csp");
    auto el = rpc("Runtime.evaluate", {{"expression", "document.querySelector('p')"}})["result"];
    auto called = rpc("Runtime.callFunctionOn",
                      {{"objectId", el["objectId"]},
                       {"functionDeclaration", "function () { return this.textContent; }"}});
    EXPECT_EQ(called["result"]["value"], "no scripts here");
    // Without a filing the engine's own evaluation meets the policy, as a result of the call.
    auto direct = page_eval("window.__quellmothCdp('Runtime.evaluate', {expression: '1 + 1'})", "");
    EXPECT_TRUE(direct.contains("exceptionDetails")) << direct.dump();
    // A statement script cannot be filed as an expression: the agent is told why it did not run.
    auto statements = rpc("Runtime.evaluate", {{"expression", "var a = 1; a + 1"}});
    const std::string why = statements["exceptionDetails"]["exception"]["description"];
    EXPECT_NE(why.find("content security policy forbids evaluating script text"), std::string::npos)
        << why;
    EXPECT_NE(why.find("(() => {"), std::string::npos) << why;
    destroy_pane();
}

}  // namespace
}  // namespace quellmoth::browser::testing

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
