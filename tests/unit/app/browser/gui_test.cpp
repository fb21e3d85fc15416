// The panes on real WebKitGTK under Xvfb: a GtkWindow with an overlay over a main web view,
// fixture pages on a loopback HTTP server, every command through the real frame.
#include "fixture_server.h"
#include "gui_harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>
#include <map>

namespace quellmoth::browser::testing {
namespace {

using namespace std::chrono_literals;

// Storage is kept per origin, port included: the two runs of the profile test share a port
// through a file in the test's temporary folder.
int shared_port() {
    const char *tmp = getenv("QUELLMOTH_TEST_TMP");
    if (!tmp) return 0;
    const std::string file = std::string(tmp) + "/fixture-port";
    std::ifstream in(file);
    int port = 0;
    if (in >> port) return port;
    FixtureServer probe;
    port = probe.port();
    std::ofstream(file) << port;
    return port;
}

class Gui : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new FixtureServer(shared_port());
        harness = new GuiHarness();
    }
    static void TearDownTestSuite() {
        delete harness;
        delete server;
    }

    // A new pane on a fixture page, its first load finished.
    void open(const std::string &id, const std::string &path,
              nlohmann::json bounds = {0, 0, 800, 600}) {
        ASSERT_TRUE(
            h().call(
                   "browser_create",
                   {{"id", id}, {"url", server->url(path)}, {"bounds", bounds}, {"visible", true}})
                .ok);
        ASSERT_TRUE(h().wait_load(id, true, 0)) << id;
    }
    void navigate(const std::string &id, const std::string &url, uint64_t nav) {
        ASSERT_TRUE(h().call("browser_navigate", {{"id", id}, {"url", url}, {"nav", nav}}).ok);
    }
    void destroy(const std::string &id) {
        EXPECT_TRUE(h().call("browser_destroy", {{"id", id}}).ok);
    }
    GuiHarness &h() { return *harness; }

    static FixtureServer *server;
    static GuiHarness *harness;
};

FixtureServer *Gui::server = nullptr;
GuiHarness *Gui::harness = nullptr;

TEST_F(Gui, EvalEndToEnd) {
    open("e", "/page/eval");
    EXPECT_EQ(h().eval("e", "1+1")["v"], 2);
    EXPECT_EQ(h().eval("e", "new Promise(r => setTimeout(() => r('later'), 50))")["v"], "later");
    EXPECT_EQ(h().eval("e", "undefined")["v"], nullptr);
    auto thrown = h().eval("e", "(() => { throw new Error('boom') })()");
    EXPECT_EQ(thrown["ok"], false);
    EXPECT_EQ(thrown["e"], "boom");
    auto cyclic = h().eval("e", "(() => { const o = {}; o.o = o; return o })()");
    EXPECT_EQ(cyclic["ok"], false);
    EXPECT_EQ(cyclic["e"].get<std::string>().rfind("result is not serializable: ", 0), 0u);
    EXPECT_EQ(h().eval("e", "document.title // a comment")["v"], "/page/eval");
    BrowserReply with_prelude = h().call(
        "browser_eval",
        {{"id", "e"}, {"prelude", "window.__x = 41; throw 1"}, {"expr", "window.__x + 1"}});
    ASSERT_TRUE(with_prelude.ok);
    EXPECT_EQ(nlohmann::json::parse(with_prelude.value.get<std::string>())["v"], 42);

    // A page whose policy forbids scripts still answers: the wrapper runs as the host's script.
    navigate("e", server->url("/csp"), 1);
    ASSERT_TRUE(h().wait_load("e", true, 1));
    EXPECT_EQ(h().eval("e", "document.title")["v"], "csp");
    EXPECT_EQ(h().eval("e", "Promise.resolve(7)")["v"], 7);
    destroy("e");
}

TEST_F(Gui, EvalMeetsNavigationAndDestroy) {
    open("n", "/page/a");
    std::optional<BrowserReply> pending;
    browser_command("browser_eval", {{"id", "n"}, {"expr", "new Promise(() => {})"}}, h().main_view,
                    [&](BrowserReply r) { pending = r; });
    h().pump_for(200ms);
    navigate("n", server->url("/page/b"), 1);
    ASSERT_TRUE(h().pump_until([&] { return pending.has_value(); }, 10s));
    EXPECT_EQ(pending->value, "page navigated away before answering — retry");
    ASSERT_TRUE(h().wait_load("n", true, 1));

    pending.reset();
    browser_command("browser_eval", {{"id", "n"}, {"expr", "new Promise(() => {})"}}, h().main_view,
                    [&](BrowserReply r) { pending = r; });
    h().pump_for(200ms);
    h().call("browser_eval", {{"id", "n"}, {"expr", "history.pushState({}, '', '/page/pushed')"}});
    const size_t before = h().events.size();
    destroy("n");
    ASSERT_TRUE(h().pump_until([&] { return pending.has_value(); }, 5s));
    EXPECT_EQ(pending->value, "browser closed");
    h().pump_for(300ms);
    for (size_t i = before; i < h().events.size(); ++i)
        EXPECT_NE(h().events[i].value("id", ""), "n");
    EXPECT_EQ(h().call("browser_reload", {{"id", "n"}}).value, "no native browser n");
}

TEST_F(Gui, LoadNumbering) {
    open("l", "/links");
    auto loads_since = [&](size_t from) {
        std::vector<std::string> out;
        for (size_t i = from; i < h().events.size(); ++i) {
            const auto &e = h().events[i];
            if (e["kind"] == "load" && e["id"] == "l")
                out.push_back(std::string(e["done"] ? "done " : "start ") +
                              std::to_string(e["nav"].get<uint64_t>()));
        }
        return out;
    };
    size_t mark = h().events.size();
    navigate("l", server->url("/page/one"), 1);
    ASSERT_TRUE(h().wait_load("l", true, 1));
    EXPECT_EQ(loads_since(mark), (std::vector<std::string>{"start 1", "done 1"}));

    // A URL the web view cannot parse is refused at once and leaves the number as it was.
    BrowserReply bad =
        h().call("browser_navigate", {{"id", "l"}, {"url", "http://[::1/"}, {"nav", 99}});
    EXPECT_EQ(bad.value.get<std::string>().rfind("WebView2 error: 0x", 0), 0u) << bad.value;

    // A refused port: its error page is the one load reported, finished once.
    mark = h().events.size();
    navigate("l", "http://127.0.0.1:1/", 2);
    auto refused = h().wait_load("l", true, 2);
    ASSERT_TRUE(refused);
    h().pump_for(500ms);
    EXPECT_EQ(loads_since(mark), (std::vector<std::string>{"start 2", "done 2"}));

    // A download never replaces the page: no load, one download event.
    navigate("l", server->url("/links"), 3);
    ASSERT_TRUE(h().wait_load("l", true, 3));
    mark = h().events.size();
    navigate("l", server->url("/download/numbering.bin"), 4);
    ASSERT_TRUE(h().wait_event([](const nlohmann::json &e) { return e["kind"] == "download"; }));
    h().pump_for(300ms);
    EXPECT_TRUE(loads_since(mark).empty());

    // A link click and a reload carry the last number.
    mark = h().events.size();
    h().eval("l", "(setTimeout(() => document.getElementById('next').click(), 0), 1)");
    ASSERT_TRUE(h().wait_load("l", true, 4));
    ASSERT_TRUE(h().call("browser_reload", {{"id", "l"}}).ok);
    h().pump_for(100ms);
    h().pump_until([&] { return loads_since(mark).size() >= 4; }, 10s);
    h().pump_for(200ms);
    EXPECT_EQ(loads_since(mark),
              (std::vector<std::string>{"start 4", "done 4", "start 4", "done 4"}));
    destroy("l");
}

TEST_F(Gui, TitlesWithoutTheEmptyOneOfEachLoad) {
    open("t", "/page/first");
    auto titles_since = [&](size_t from) {
        std::vector<std::string> out;
        for (size_t i = from; i < h().events.size(); ++i) {
            const auto &e = h().events[i];
            if (e["kind"] == "title" && e["id"] == "t") out.push_back(e["title"]);
        }
        return out;
    };
    h().pump_until([&] { return !titles_since(0).empty(); }, 5s);
    ASSERT_EQ(titles_since(0), (std::vector<std::string>{"/page/first"}));
    // Page to page, and to a page with no title of its own: never the empty title a load
    // starts with.
    size_t mark = h().events.size();
    navigate("t", server->url("/page/second"), 1);
    ASSERT_TRUE(h().wait_load("t", true, 1));
    navigate("t", server->url("/untitled"), 2);
    ASSERT_TRUE(h().wait_load("t", true, 2));
    const auto finished = [&](uint64_t nav) {
        size_t n = 0;
        for (const auto &e : h().of("t", "load")) n += e["done"] == true && e["nav"] == nav;
        return n;
    };
    ASSERT_TRUE(h().call("browser_reload", {{"id", "t"}}).ok);
    h().pump_until([&] { return finished(2) >= 2; }, 10s);
    ASSERT_EQ(finished(2), 2u);
    navigate("t", server->url("/page/third"), 3);
    ASSERT_TRUE(h().wait_load("t", true, 3));
    h().pump_for(200ms);
    EXPECT_EQ(titles_since(mark), (std::vector<std::string>{"/page/second", "/page/third"}));

    // A page that drops its title says so.
    mark = h().events.size();
    h().eval("t", "(document.title = '', 1)");
    h().pump_until([&] { return !titles_since(mark).empty(); }, 5s);
    EXPECT_EQ(titles_since(mark), (std::vector<std::string>{""}));
    destroy("t");
}

TEST_F(Gui, SameDocumentUrlsAndLinks) {
    open("u", "/links");
    const std::string base = server->url("");
    // Each step is reported with the address it led to (a hash change may report twice).
    auto reports = [&](const std::string &expr, const std::string &expected) {
        const size_t mark = h().events.size();
        h().eval("u", expr);
        return h()
            .wait_event([&, i = size_t(0)](const nlohmann::json &ev) mutable {
                return ++i > mark && ev["kind"] == "url" && ev["id"] == "u" &&
                       ev["url"] == expected;
            })
            .has_value();
    };
    EXPECT_TRUE(reports("history.pushState({}, '', '/links/pushed')", base + "/links/pushed"));
    EXPECT_TRUE(
        reports("history.replaceState({}, '', '/links/replaced')", base + "/links/replaced"));
    EXPECT_TRUE(reports("(location.hash = 'frag', 1)", base + "/links/replaced#frag"));
    EXPECT_TRUE(reports("(history.back(), 1)", base + "/links/replaced"));
    // mailto goes to the system's handler; the pane stays where it was; file: is refused.
    h().eval("u", "(document.getElementById('mail').click(), 1)");
    ASSERT_TRUE(h().pump_until([&] { return !h().opened.empty(); }, 5s));
    EXPECT_EQ(h().opened.back(), "mailto:Someone@Example.com?subject=Hi");
    h().eval("u", "(document.getElementById('file').click(), 1)");
    h().pump_for(300ms);
    EXPECT_EQ(h().eval("u", "location.pathname")["v"], "/links/replaced");

    // window.open: unsized becomes a new tab for the web UI, sized opens a popup of its own.
    const size_t mark = h().events.size();
    h().eval("u", "(window.open('/page/tab'), 1)");
    auto tab = h().wait_event([](const nlohmann::json &e) { return e["kind"] == "newTab"; });
    ASSERT_TRUE(tab);
    EXPECT_EQ((*tab)["url"], base + "/page/tab");
    h().eval("u", "(window.open('/page/popup', 'p', 'width=300,height=200'), 1)");
    h().eval("u", "(window.open('mailto:x@y'), 1)");
    h().pump_for(500ms);
    int tabs = 0;
    for (size_t i = mark; i < h().events.size(); ++i) tabs += h().events[i]["kind"] == "newTab";
    EXPECT_EQ(tabs, 1);
    destroy("u");
}

TEST_F(Gui, DownloadsKeepTheirOwnNames) {
    open("d", "/links");
    std::vector<nlohmann::json> done;
    for (int i = 0; i < 2; ++i) {
        const size_t mark = h().events.size();
        navigate("d", server->url("/download/twice.bin"), 10 + i);
        auto e = h().wait_event([&, n = size_t(0)](const nlohmann::json &ev) mutable {
            return ++n > mark && ev["kind"] == "download";
        });
        ASSERT_TRUE(e);
        done.push_back(*e);
    }
    for (const auto &e : done) {
        EXPECT_EQ(e["state"], "done");
        EXPECT_EQ(e["url"], server->url("/download/twice.bin"));
        EXPECT_FALSE(e.contains("id"));
        std::ifstream file(e["path"].get<std::string>());
        std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(body, "payload of /download/twice.bin");
    }
    const std::string first = done[0]["path"], second = done[1]["path"];
    EXPECT_EQ(first.substr(first.rfind('/') + 1), "twice.bin");
    EXPECT_EQ(second.substr(second.rfind('/') + 1), "twice (1).bin");
    destroy("d");
}

TEST_F(Gui, SnapshotsAndPlacement) {
    open("s", "/color", {0, 0, 1280, 720});
    for (const char *format : {"png", "jpeg"}) {
        BrowserReply r =
            h().call("browser_snapshot", {{"id", "s"}, {"format", format}, {"quality", 255}});
        ASSERT_TRUE(r.ok) << r.value;
        gsize size = 0;
        guchar *bytes = g_base64_decode(r.value.get<std::string>().c_str(), &size);
        GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
        ASSERT_TRUE(gdk_pixbuf_loader_write(loader, bytes, size, nullptr));
        gdk_pixbuf_loader_close(loader, nullptr);
        GdkPixbuf *image = gdk_pixbuf_loader_get_pixbuf(loader);
        EXPECT_EQ(gdk_pixbuf_get_width(image), 1280) << format;
        EXPECT_EQ(gdk_pixbuf_get_height(image), 720) << format;
        if (std::string(format) == "png") {
            EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 8), "\x89PNG\r\n\x1a\n");
        } else {
            EXPECT_EQ(bytes[0], 0xFF);
            EXPECT_EQ(bytes[1], 0xD8);
        }
        g_object_unref(loader);
        g_free(bytes);
    }
    EXPECT_EQ(h().call("browser_snapshot", {{"id", "s"}, {"format", "webp"}}).value,
              "screenshot format webp is not supported (png, jpeg)");

    // The pane sits at its rectangle, in the window's coordinates; hidden, it keeps it.
    ASSERT_TRUE(h().call("browser_place",
                         {{"id", "s"},
                          {"bounds", {{"x", 100}, {"y", 50.4}, {"width", 300}, {"height", 0}}},
                          {"visible", false}})
                    .ok);
    GtkWidget *pane = h().panes().back();
    h().pump_for(200ms);
    EXPECT_FALSE(gtk_widget_get_visible(pane));
    ASSERT_TRUE(
        h().call("browser_place", {{"id", "s"}, {"bounds", {100, 50.4, 300, 0}}, {"visible", true}})
            .ok);
    h().pump_until(
        [&] { return gtk_widget_get_mapped(pane) && gtk_widget_get_allocated_width(pane) == 300; },
        2s);
    int x = -1, y = -1;
    gtk_widget_translate_coordinates(pane, h().window, 0, 0, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(gtk_widget_get_allocated_width(pane), 300);
    EXPECT_EQ(gtk_widget_get_allocated_height(pane), 1);
    destroy("s");
}

// The image a snapshot reply holds; null when it is no image.
GdkPixbuf *decode_image(const BrowserReply &r) {
    if (!r.ok) return nullptr;
    gsize size = 0;
    guchar *bytes = g_base64_decode(r.value.get<std::string>().c_str(), &size);
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, bytes, size, nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf *image = gdk_pixbuf_loader_get_pixbuf(loader);
    if (image) g_object_ref(image);
    g_object_unref(loader);
    g_free(bytes);
    return image;
}

std::vector<int> pixel(GdkPixbuf *image, int x, int y) {
    const guchar *p = gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image) +
                      x * gdk_pixbuf_get_n_channels(image);
    return {p[0], p[1], p[2]};
}

TEST_F(Gui, SnapshotClipsAndWholeDocument) {
    open("c", "/bands", {0, 0, 400, 300});
    const std::vector<int> red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255};
    struct Case {
        const char *what;
        nlohmann::json args;
        int width, height;
        std::vector<int> centre;
    } cases[] = {
        {"the viewport", nlohmann::json::object(), 400, 300, white},
        {"a clip of the viewport",
         {{"clip", {{"x", 10}, {"y", 20}, {"width", 50}, {"height", 40}}}},
         50,
         40,
         red},
        {"at twice the scale",
         {{"clip", {{"x", 10}, {"y", 20}, {"width", 50}, {"height", 40}, {"scale", 2}}}},
         100,
         80,
         red},
        {"the whole document", {{"full", true}}, 400, 2000, white},
        {"a clip of the document below the viewport",
         {{"full", true}, {"clip", {{"x", 0}, {"y", 1920}, {"width", 30}, {"height", 60}}}},
         30,
         60,
         blue},
        {"a clip that reaches past the document's end",
         {{"full", true}, {"clip", {{"x", 390}, {"y", 1950}, {"width", 100}, {"height", 100}}}},
         10,
         50,
         blue},
    };
    for (const Case &c : cases) {
        nlohmann::json args = c.args;
        args["id"] = "c";
        GdkPixbuf *image = decode_image(h().call("browser_snapshot", args));
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(gdk_pixbuf_get_width(image), c.width) << c.what;
        EXPECT_EQ(gdk_pixbuf_get_height(image), c.height) << c.what;
        EXPECT_EQ(pixel(image, c.width / 2, c.height / 2), c.centre) << c.what;
        g_object_unref(image);
    }
    BrowserReply outside =
        h().call("browser_snapshot",
                 {{"id", "c"}, {"clip", {{"x", 500}, {"y", 0}, {"width", 10}, {"height", 10}}}});
    EXPECT_EQ(outside.value, "the screenshot clip lies outside the page");
    destroy("c");
}

// The response of each document the pane shows reaches the web UI with its load.
TEST_F(Gui, DocumentResponses) {
    open("r", "/bands");
    auto loads = h().of("r", "load");
    ASSERT_EQ(loads.size(), 2u);
    for (const auto &load : loads) {
        ASSERT_TRUE(load.contains("response")) << load.dump();
        EXPECT_EQ(load["response"]["status"], 200);
        EXPECT_EQ(load["response"]["statusText"], "OK");
        EXPECT_EQ(load["response"]["method"], "GET");
        EXPECT_EQ(load["response"]["mimeType"], "text/html");
        EXPECT_EQ(load["response"]["headers"]["X-Fixture"], "bands");
    }
    navigate("r", "about:blank", 1);
    auto blank = h().wait_load("r", true, 1);
    ASSERT_TRUE(blank);
    EXPECT_FALSE(blank->contains("response")) << blank->dump();
    destroy("r");
}

// The panes' cookie store is the one their pages see, and never the application's own.
TEST_F(Gui, CookiesOfThePanesOnly) {
    open("k", "/page/cookies");
    const std::string url = server->url("/page/cookies");
    auto cookies = [&](nlohmann::json args) {
        args["id"] = "k";
        BrowserReply r = h().call("browser_cookies", args);
        EXPECT_TRUE(r.ok) << r.value;
        std::map<std::string, nlohmann::json> by_name;
        if (r.ok && r.value.is_array())
            for (const auto &c : r.value) by_name[c["name"].get<std::string>()] = c;
        return by_name;
    };
    // The application's own page keeps a cookie of the same host.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(h().main_view), server->url("/page/main").c_str());
    h().pump_until([&] { return !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(h().main_view)); },
                   10s);
    auto main_cookie = [&](const char *script) {
        std::optional<std::string> got;
        webkit_web_view_evaluate_javascript(
            WEBKIT_WEB_VIEW(h().main_view), script, -1, nullptr, nullptr, nullptr,
            [](GObject *view, GAsyncResult *result, gpointer slot) {
                JSCValue *v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view),
                                                                         result, nullptr);
                gchar *text = v ? jsc_value_to_string(v) : g_strdup("");
                *static_cast<std::optional<std::string> *>(slot) = text;
                g_free(text);
                if (v) g_object_unref(v);
            },
            &got);
        h().pump_until([&] { return got.has_value(); }, 10s);
        return got.value_or("");
    };
    main_cookie("document.cookie = 'app=secret; path=/'");
    EXPECT_EQ(main_cookie("document.cookie"), "app=secret");

    ASSERT_TRUE(h().call("browser_cookies", {{"id", "k"},
                                             {"op", "set"},
                                             {"cookies",
                                              {{{"name", "agent"}, {"value", "one"}, {"url", url}},
                                               {{"name", "hidden"},
                                                {"value", "two"},
                                                {"url", url},
                                                {"httpOnly", true},
                                                {"path", "/"}}}}})
                    .ok);
    EXPECT_EQ(h().eval("k", "document.cookie")["v"], "agent=one");
    auto seen = cookies({{"op", "get"}, {"urls", {url}}});
    EXPECT_EQ(seen.count("agent"), 1u);
    EXPECT_EQ(seen["agent"]["path"], "/page");
    EXPECT_EQ(seen["hidden"]["httpOnly"], true);
    EXPECT_EQ(seen.count("app"), 0u);
    EXPECT_EQ(cookies({{"op", "get"}}).count("app"), 0u);
    EXPECT_EQ(main_cookie("document.cookie"), "app=secret");

    ASSERT_TRUE(h().call("browser_cookies",
                         {{"id", "k"}, {"op", "delete"}, {"name", "agent"}, {"url", url}})
                    .ok);
    EXPECT_EQ(cookies({{"op", "get"}, {"urls", {url}}}).count("agent"), 0u);
    EXPECT_EQ(h().eval("k", "document.cookie")["v"], "");
    EXPECT_EQ(h().call("browser_cookies", {{"id", "gone"}, {"op", "get"}}).value,
              "no native browser gone");
    ASSERT_TRUE(h().call("browser_cookies",
                         {{"id", "k"}, {"op", "delete"}, {"name", "hidden"}, {"url", url}})
                    .ok);
    destroy("k");
}

TEST_F(Gui, HistoryStepsAndHiddenCreation) {
    ASSERT_TRUE(h().call("browser_create", {{"id", "hh"},
                                            {"url", server->url("/page/first")},
                                            {"bounds", {10, 10, 200, 100}},
                                            {"visible", false}})
                    .ok);
    ASSERT_TRUE(h().wait_load("hh", true, 0));
    EXPECT_FALSE(gtk_widget_get_visible(h().panes().back()));
    navigate("hh", server->url("/page/second"), 5);
    ASSERT_TRUE(h().wait_load("hh", true, 5));
    const size_t mark = h().events.size();
    ASSERT_TRUE(h().call("browser_history", {{"id", "hh"}, {"delta", -1}}).ok);
    auto back = h().wait_event([&, i = size_t(0)](const nlohmann::json &e) mutable {
        return ++i > mark && e["kind"] == "load" && e["id"] == "hh" && e["done"] == true;
    });
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["url"], server->url("/page/first"));
    EXPECT_EQ((*back)["nav"], 5);  // a history step keeps the last number
    EXPECT_TRUE(h().call("browser_history", {{"id", "hh"}, {"delta", 0}}).ok);
    EXPECT_TRUE(h().call("browser_history", {{"id", "hh"}, {"delta", -5}}).ok);
    EXPECT_TRUE(h().call("browser_devtools", {{"id", "hh"}}).ok);
    destroy("hh");
}

TEST_F(Gui, ZoomControl) {
    open("z", "/page/zoom");
    WebKitWebView *pane = WEBKIT_WEB_VIEW(h().panes().back());
    auto key = [&](guint keyval) {
        GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(pane))));
        event->key.state = GDK_CONTROL_MASK;
        event->key.keyval = keyval;
        gtk_widget_event(GTK_WIDGET(pane), event);
        gdk_event_free(event);
    };
    key(GDK_KEY_plus);
    EXPECT_NEAR(webkit_web_view_get_zoom_level(pane), 1.1, 1e-9);
    key(GDK_KEY_minus);
    key(GDK_KEY_minus);
    EXPECT_LT(webkit_web_view_get_zoom_level(pane), 1.0);
    key(GDK_KEY_0);
    EXPECT_EQ(webkit_web_view_get_zoom_level(pane), 1.0);
    destroy("z");
}

// Run twice, in two processes over one HOME: the profile keeps cookies and storage.
TEST_F(Gui, ProfileWrite) {
    open("p", "/page/profile");
    h().eval("p",
             "(document.cookie = 'kept=yes; max-age=3600; path=/', localStorage.setItem('kept', "
             "'yes'), 1)");
    EXPECT_EQ(h().eval("p", "document.cookie")["v"], "kept=yes");
    h().pump_for(2000ms);  // storage is written out in batches
    destroy("p");
    h().pump_for(500ms);
}

TEST_F(Gui, ProfileRead) {
    open("p", "/page/profile");
    EXPECT_EQ(h().eval("p", "document.cookie")["v"], "kept=yes");
    EXPECT_EQ(h().eval("p", "localStorage.getItem('kept')")["v"], "yes");
    const char *data = g_get_user_data_dir();
    struct stat st;
    EXPECT_EQ(
        stat((std::string(data) + "/com.quellmoth.desktop/browser/cookies.sqlite").c_str(), &st),
        0);
    destroy("p");
}

}  // namespace
}  // namespace quellmoth::browser::testing

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
