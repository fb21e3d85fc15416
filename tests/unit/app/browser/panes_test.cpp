// The pane logic over a fake host and a fake web-view layer: the command frame, creation,
// placement, navigation, page events, page messages, evaluations and captures.
#include "base/one_shot.h"
#include "browser/browser.h"
#include "browser/limits.h"
#include "browser/pane_view.h"
#include "browser/pending_evals.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quellmoth::browser {
namespace {

using namespace std::chrono_literals;

class FakeHost : public BrowserHost {
  public:
    bool post_to_ui(std::function<void()> task) override {
        if (refuse) return false;
        queue.push_back(std::move(task));
        return true;
    }
    void emit(const std::string &event, nlohmann::json payload) override {
        EXPECT_EQ(event, "native-browser");
        events.push_back(payload.dump());
    }
    std::optional<std::filesystem::path> app_data_dir() override {
        ++data_dir_lookups;
        return data_dir;
    }
    void open_external(const std::string &url) override { opened.push_back(url); }

    void run_all() {
        while (!queue.empty()) {
            auto task = std::move(queue.front());
            queue.pop_front();
            task();
        }
    }

    bool refuse = false;
    std::deque<std::function<void()>> queue;
    std::vector<std::string> events;
    std::optional<std::filesystem::path> data_dir = std::filesystem::path("/data");
    int data_dir_lookups = 0;
    std::vector<std::string> opened;
};

struct FakePane;

struct FakeLayer : WebViewLayer {
    Result<std::unique_ptr<PaneView>> create(const PaneSetup &setup,
                                             PaneHandlers handlers) override;
    std::vector<PaneSetup> created;
    std::optional<std::string> fail_create;
    std::map<std::string, FakePane *> panes;  // by id, while open
    std::vector<std::string> log;
};

struct FakePane : PaneView {
    FakePane(FakeLayer &l, std::string id, PaneHandlers h)
        : layer(l), id(std::move(id)), handlers(h) {}
    ~FakePane() override {
        layer.panes.erase(id);
        layer.log.push_back(id + " closed");
    }
    Status set_bounds(const Bounds &r) override {
        layer.log.push_back(id + " bounds " + std::to_string(r.x) + "," + std::to_string(r.width));
        return fail_bounds;
    }
    Status set_visible(bool v) override {
        layer.log.push_back(id + (v ? " show" : " hide"));
        return {};
    }
    Status reload() override { return fail_call; }
    void open_devtools() override { layer.log.push_back(id + " devtools"); }
    Status navigate(const std::string &u) override {
        layer.log.push_back(id + " navigate " + u);
        return fail_call;
    }
    Status run_script(const std::string &s) override {
        scripts.push_back(s);
        return fail_call;
    }
    std::optional<std::string> current_url() override { return url; }
    void capture(const CaptureRequest &request, Sender<Captured> reply) override {
        captures.push_back({request.format, std::move(reply)});
        capture_requests.push_back(request);
    }
    void get_cookies(const std::vector<std::string> &, Sender<CookieOutcome> reply) override {
        cookie_replies.push_back(std::move(reply));
    }
    void set_cookies(const std::vector<Cookie> &c, Sender<CookieOutcome> reply) override {
        written = c;
        cookie_replies.push_back(std::move(reply));
    }
    void delete_cookies(const CookieFilter &, Sender<CookieOutcome> reply) override {
        cookie_replies.push_back(std::move(reply));
    }
    void after_page_settles(std::function<void()> then) override { settle.push_back(then); }

    // The request id of the last evaluation started here.
    std::string last_request_id() const {
        const std::string &s = scripts.back();
        const size_t start = s.find("var i=\"") + 7;
        return s.substr(start, s.find('"', start) - start);
    }

    FakeLayer &layer;
    std::string id;
    PaneHandlers handlers;
    std::string url = "https://page/";
    Status fail_bounds, fail_call;
    std::vector<std::string> scripts;
    std::vector<std::pair<ImageFormat, Sender<Captured>>> captures;
    std::vector<CaptureRequest> capture_requests;
    std::vector<Sender<CookieOutcome>> cookie_replies;
    std::vector<Cookie> written;
    std::vector<std::function<void()>> settle;
};

Result<std::unique_ptr<PaneView>> FakeLayer::create(const PaneSetup &setup, PaneHandlers handlers) {
    created.push_back(setup);
    if (fail_create) return Result<std::unique_ptr<PaneView>>::err(*fail_create);
    auto pane = std::make_unique<FakePane>(*this, setup.id, std::move(handlers));
    panes[setup.id] = pane.get();
    return std::unique_ptr<PaneView>(std::move(pane));
}

// Collects the replies of commands, which may come from the deadline thread.
struct Replies {
    ReplyFn make(int slot) {
        return [this, slot](BrowserReply r) {
            std::lock_guard<std::mutex> lock(mu);
            got[slot].push_back(std::move(r));
            cv.notify_all();
        };
    }
    // The slot's only reply, waiting for it up to a second.
    BrowserReply one(int slot) {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait_for(lock, 2s, [&] { return !got[slot].empty(); });
        EXPECT_EQ(got[slot].size(), 1u) << "slot " << slot;
        return got[slot].empty() ? BrowserReply{false, "none"} : got[slot].front();
    }
    size_t count(int slot) {
        std::lock_guard<std::mutex> lock(mu);
        return got[slot].size();
    }
    std::mutex mu;
    std::condition_variable cv;
    std::map<int, std::vector<BrowserReply>> got;
};

std::string error_of(const BrowserReply &r) {
    EXPECT_FALSE(r.ok) << r.value.dump();
    return r.value.is_string() ? r.value.get<std::string>() : r.value.dump();
}

class Panes : public ::testing::Test {
  protected:
    void SetUp() override {
        browser_install(&host, &layer);
        wait_limits() = WaitLimits{};
    }
    void TearDown() override {
        for (const auto &id : std::vector<std::string>{"a", "b", "A", ""})
            command("browser_destroy", {{"id", id}});
        host.run_all();
    }

    void command(const char *name, nlohmann::json args, int slot = -1) {
        ASSERT_TRUE(browser_command(name, args, &host, replies.make(slot)));
    }
    void create(const std::string &id, const std::string &url = "https://start/") {
        command("browser_create",
                {{"id", id}, {"url", url}, {"bounds", {1, 2, 3, 4}}, {"visible", true}}, 100);
        host.run_all();
        replies.got.erase(100);
    }
    FakePane &pane(const std::string &id) { return *layer.panes.at(id); }

    FakeHost host;
    FakeLayer layer;
    Replies replies;
};

TEST_F(Panes, FrameTexts) {
    create("a");
    host.refuse = true;
    command("browser_reload", {{"id", "a"}}, 1);
    EXPECT_EQ(error_of(replies.one(1)), "runtime error: failed to send message to the webview");
    host.refuse = false;
    command("browser_reload", {{"id", "a"}}, 2);
    EXPECT_EQ(replies.count(2), 0u);  // waits for the UI thread
    host.queue.clear();               // the event loop ended with the task queued
    EXPECT_EQ(error_of(replies.one(2)), "main thread task dropped");
    // Argument errors are answered before anything is posted.
    command("browser_reload", {{"id", 5}}, 3);
    EXPECT_TRUE(host.queue.empty());
    EXPECT_EQ(error_of(replies.one(3)).rfind("invalid args `id` for command `browser_reload`", 0),
              0u);
}

TEST_F(Panes, LookupAndSimpleCommands) {
    command("browser_reload", {{"id", "t7:tab2:3"}}, 1);
    command("browser_devtools", {{"id", ""}}, 2);
    create("a");
    command("browser_reload", {{"id", "A"}}, 3);
    pane("a").fail_call = Status::err("WebView2 error: 0x00000001 \"no\"");
    command("browser_reload", {{"id", "a"}}, 4);
    command("browser_devtools", {{"id", "a"}}, 5);
    host.run_all();
    EXPECT_EQ(error_of(replies.one(1)), "no native browser t7:tab2:3");
    EXPECT_EQ(error_of(replies.one(2)), "no native browser ");
    EXPECT_EQ(error_of(replies.one(3)), "no native browser A");
    EXPECT_EQ(error_of(replies.one(4)), "WebView2 error: 0x00000001 \"no\"");
    EXPECT_TRUE(replies.one(5).ok);
}

TEST_F(Panes, Creation) {
    create("a", "HTTPS://Upper/Case");
    ASSERT_EQ(layer.created.size(), 1u);
    EXPECT_EQ(layer.created[0].url, "HTTPS://Upper/Case");
    EXPECT_EQ(layer.created[0].data_dir, "/data/browser");
    EXPECT_EQ(layer.created[0].calling_view, &host);
    const int lookups = host.data_dir_lookups;
    // A second creation under the id changes nothing and looks nothing up.
    command("browser_create",
            {{"id", "a"}, {"url", "https://other/"}, {"bounds", {0, 0, 9, 9}}, {"visible", false}},
            1);
    host.run_all();
    EXPECT_TRUE(replies.one(1).ok);
    EXPECT_EQ(layer.created.size(), 1u);
    EXPECT_EQ(host.data_dir_lookups, lookups);

    for (const char *url : {"ftp://x", "file:///etc", "mailto:a", "about:srcdoc", "nocolon", ""}) {
        command("browser_create",
                {{"id", "b"}, {"url", url}, {"bounds", {0, 0, 0, -5}}, {"visible", false}}, 2);
        host.run_all();
        EXPECT_TRUE(replies.one(2).ok);
        replies.got.erase(2);
        EXPECT_EQ(layer.created.back().url, "about:blank") << url;
        EXPECT_EQ(layer.created.back().rect.width, 1);
        EXPECT_EQ(layer.created.back().rect.height, 1);
        EXPECT_FALSE(layer.created.back().visible);
        command("browser_destroy", {{"id", "b"}});
        host.run_all();
    }

    host.data_dir = std::nullopt;
    command("browser_create",
            {{"id", "b"}, {"url", "https://x/"}, {"bounds", {0, 0, 1, 1}}, {"visible", true}}, 3);
    host.run_all();
    host.data_dir = "/data";
    layer.fail_create = "the window handle kind is not supported";
    command("browser_create",
            {{"id", "b"}, {"url", "https://x/"}, {"bounds", {0, 0, 1, 1}}, {"visible", true}}, 4);
    host.run_all();
    EXPECT_EQ(error_of(replies.one(3)), "unknown path");
    EXPECT_EQ(error_of(replies.one(4)), "the window handle kind is not supported");
    command("browser_reload", {{"id", "b"}}, 5);
    host.run_all();
    EXPECT_EQ(error_of(replies.one(5)), "no native browser b");
}

TEST_F(Panes, PlacementSteps) {
    create("a");
    layer.log.clear();
    command("browser_place",
            {{"id", "a"},
             {"bounds", {{"x", -10}, {"y", 0}, {"width", 0}, {"height", 5}}},
             {"visible", false}},
            1);
    host.run_all();
    EXPECT_TRUE(replies.one(1).ok);
    EXPECT_EQ(layer.log, (std::vector<std::string>{"a bounds -10.000000,1.000000", "a hide"}));
    // A failed move leaves the visibility alone.
    layer.log.clear();
    pane("a").fail_bounds = Status::err("WebView2 error: 0x00000002 \"bounds\"");
    command("browser_place", {{"id", "a"}, {"bounds", {0, 0, 5, 5}}, {"visible", true}}, 2);
    host.run_all();
    EXPECT_EQ(error_of(replies.one(2)), "WebView2 error: 0x00000002 \"bounds\"");
    EXPECT_EQ(layer.log, (std::vector<std::string>{"a bounds 0.000000,5.000000"}));
    command("browser_place", {{"id", "x"}, {"bounds", {0, 0, 5, 5}}, {"visible", true}}, 3);
    command("browser_place", {{"id", "a"}, {"bounds", {0, 0, 5, 5}}, {"visible", 1}}, 4);
    host.run_all();
    EXPECT_EQ(error_of(replies.one(3)), "no native browser x");
    EXPECT_EQ(error_of(replies.one(4)).rfind("invalid args `visible`", 0), 0u);
}

TEST_F(Panes, NavigationNumbersAndLoads) {
    create("a");
    PaneHandlers &h = pane("a").handlers;
    h.page_load(LoadPhase::started, "https://start/", std::nullopt);
    h.page_load(LoadPhase::finished, "https://start/", std::nullopt);
    command("browser_navigate", {{"id", "a"}, {"url", "about:blank#x"}, {"nav", 1}}, 1);
    command("browser_navigate", {{"id", "nope"}, {"url", "ftp://\"x\\"}, {"nav", 1}}, 2);
    command("browser_navigate", {{"id", "a"}, {"url", "ABOUT:BLANK"}, {"nav", 1}}, 8);
    EXPECT_TRUE(host.queue.empty());
    EXPECT_EQ(error_of(replies.one(1)), "refusing to load \"about:blank#x\": only http(s) pages");
    EXPECT_EQ(error_of(replies.one(2)), "refusing to load \"ftp://\\\"x\\\\\": only http(s) pages");
    EXPECT_EQ(error_of(replies.one(8)), "refusing to load \"ABOUT:BLANK\": only http(s) pages");
    // Exactly the empty page is let through, under its navigation number.
    command("browser_navigate", {{"id", "a"}, {"url", "about:blank"}, {"nav", 5}}, 9);
    host.run_all();
    EXPECT_TRUE(replies.one(9).ok);
    EXPECT_EQ(pane("a").layer.log.back(), "a navigate about:blank");
    h.page_load(LoadPhase::started, "about:blank", std::nullopt);
    h.page_load(LoadPhase::finished, "about:blank", std::nullopt);

    command("browser_navigate", {{"id", "a"}, {"url", "https://six/"}, {"nav", 6}}, 3);
    host.run_all();
    EXPECT_TRUE(replies.one(3).ok);
    h.page_load(LoadPhase::started, "https://six/", std::nullopt);
    // nav 7 is refused by the web view: the cell goes back to 6 and six's finish still counts.
    pane("a").fail_call = Status::err("WebView2 error: 0x00000003 \"refused\"");
    command("browser_navigate", {{"id", "a"}, {"url", "https://seven/"}, {"nav", 7}}, 4);
    host.run_all();
    EXPECT_EQ(error_of(replies.one(4)), "WebView2 error: 0x00000003 \"refused\"");
    h.page_load(LoadPhase::finished, "https://six/", std::nullopt);
    pane("a").fail_call = Status();
    command("browser_navigate", {{"id", "a"}, {"url", "https://eight/"}, {"nav", 8}}, 5);
    host.run_all();
    h.page_load(LoadPhase::finished, "https://six/",
                std::nullopt);  // belongs to an earlier number: dropped
    h.page_load(LoadPhase::started, "https://eight/", std::nullopt);
    h.page_load(LoadPhase::finished, "https://eight/", std::nullopt);
    EXPECT_EQ(host.events,
              (std::vector<std::string>{
                  R"({"done":false,"id":"a","kind":"load","nav":0,"url":"https://start/"})",
                  R"({"done":true,"id":"a","kind":"load","nav":0,"url":"https://start/"})",
                  R"({"done":false,"id":"a","kind":"load","nav":5,"url":"about:blank"})",
                  R"({"done":true,"id":"a","kind":"load","nav":5,"url":"about:blank"})",
                  R"({"done":false,"id":"a","kind":"load","nav":6,"url":"https://six/"})",
                  R"({"done":true,"id":"a","kind":"load","nav":6,"url":"https://six/"})",
                  R"({"done":false,"id":"a","kind":"load","nav":8,"url":"https://eight/"})",
                  R"({"done":true,"id":"a","kind":"load","nav":8,"url":"https://eight/"})",
              }));
    command("browser_history", {{"id", "a"}, {"delta", 0}}, 6);
    command("browser_history", {{"id", "a"}, {"delta", -1}}, 7);
    host.run_all();
    EXPECT_TRUE(replies.one(6).ok && replies.one(7).ok);
    EXPECT_EQ(pane("a").scripts, (std::vector<std::string>{"window.stop()", "history.go(-1)"}));
}

TEST_F(Panes, PageEventsAndPolicy) {
    create("a");
    PaneHandlers h = pane("a").handlers;
    EXPECT_TRUE(h.navigation("DATA:text/html,x"));
    EXPECT_TRUE(h.navigation("about:blank"));
    EXPECT_FALSE(h.navigation("file:///etc/passwd"));
    EXPECT_FALSE(h.navigation(":x"));
    EXPECT_FALSE(h.navigation("MailTo:Someone@Example.com"));
    EXPECT_FALSE(h.navigation("tel:123"));
    EXPECT_EQ(host.opened, (std::vector<std::string>{"MailTo:Someone@Example.com", "tel:123"}));

    EXPECT_TRUE(h.new_window("https://sized/", true));
    EXPECT_FALSE(h.new_window("HTTPS://Tab/Path", false));
    EXPECT_FALSE(h.new_window("mailto:x", true));
    EXPECT_FALSE(h.new_window("mailto:x", false));
    h.title_changed("Title");
    // Two downloads of one URL keep their own destinations.
    h.download_started(1, "https://d/f", "/dl/f");
    h.download_started(2, "https://d/f", "/dl/f (1)");
    h.download_completed(2, "https://d/f", std::nullopt, false);
    h.download_completed(1, "https://d/f", std::string("/dl/f"), true);
    h.download_completed(3, "https://d/g", std::nullopt, false);
    EXPECT_EQ(
        host.events,
        (std::vector<std::string>{
            R"({"id":"a","kind":"newTab","url":"HTTPS://Tab/Path"})",
            R"({"id":"a","kind":"title","title":"Title","url":"https://page/"})",
            R"j({"kind":"download","path":"/dl/f (1)","state":"failed","url":"https://d/f"})j",
            R"({"kind":"download","path":"/dl/f","state":"done","url":"https://d/f"})",
            R"({"kind":"download","path":null,"state":"failed","url":"https://d/g"})",
        }));
}

TEST_F(Panes, NavMessagesAndClosedPanes) {
    create("a");
    PaneHandlers h = pane("a").handlers;
    h.ipc(R"({"t":"nav"})");
    h.ipc(R"(["nav"])");
    h.ipc(R"({"t":"NAV"})");
    h.ipc("garbage");
    ASSERT_EQ(pane("a").settle.size(), 2u);
    pane("a").url = "https://page/#moved";
    pane("a").settle[0]();
    auto queued = pane("a").settle[1];
    EXPECT_EQ(host.events,
              (std::vector<std::string>{R"({"id":"a","kind":"url","url":"https://page/#moved"})"}));
    host.events.clear();

    // After destroy nothing carries the id: not a callback already queued, not a late handler,
    // not even once a new pane has taken the id.
    command("browser_destroy", {{"id", "a"}}, 1);
    command("browser_destroy", {{"id", "a"}}, 2);
    host.run_all();
    EXPECT_TRUE(replies.one(1).ok && replies.one(2).ok);
    create("a");
    queued();
    h.page_load(LoadPhase::started, "https://old/", std::nullopt);
    h.title_changed("old");
    h.ipc(R"({"t":"nav"})");
    h.new_window("https://old/", false);
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(pane("a").settle.empty());
}

// browser_eval up to the point where its script runs in the pane.
std::string start_eval(Panes *t, FakeHost &host, FakeLayer &layer, const std::string &id, int slot,
                       Replies &replies) {
    (void)t;
    EXPECT_TRUE(browser_command("browser_eval", {{"id", id}, {"expr", "1+1"}, {"prelude", "p()"}},
                                nullptr, replies.make(slot)));
    host.run_all();
    return layer.panes.count(id) ? layer.panes.at(id)->last_request_id() : "";
}

TEST_F(Panes, EvalAnswers) {
    create("a");
    create("b");
    const std::string r1 = start_eval(this, host, layer, "a", 1, replies);
    EXPECT_EQ(pane("a").scripts.size(), 2u);
    EXPECT_EQ(pane("a").scripts[0], "p()");
    const std::string r2 = start_eval(this, host, layer, "a", 2, replies);
    EXPECT_NE(r1, r2);
    // Another pane's answer under a's request id changes nothing.
    pane("b").handlers.ipc(R"({"t":"r","i":")" + r1 + R"(","ok":true,"v":"forged"})");
    EXPECT_EQ(replies.count(1), 0u);
    const std::string answer = R"({"ok":true, "v":2,"t":"r","i":")" + r1 + R"(","x":[1]}  )";
    pane("a").handlers.ipc(answer);
    pane("a").handlers.ipc(R"({"ok":true,"v":3,"t":"r","i":")" + r1 + R"("})");  // second: ignored
    pane("a").handlers.ipc(R"(["r",")" + r2 + R"("])");
    BrowserReply one = replies.one(1);
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.value, answer);
    EXPECT_EQ(replies.one(2).value, R"(["r",")" + r2 + R"("])");
    EXPECT_EQ(pending_count(), 0u);
}

TEST_F(Panes, EvalFailures) {
    create("a");
    create("b");
    wait_limits().eval = 100ms;
    start_eval(this, host, layer, "a", 1, replies);
    start_eval(this, host, layer, "a", 2, replies);
    start_eval(this, host, layer, "b", 3, replies);
    pane("a").handlers.page_load(LoadPhase::started, "https://next/", std::nullopt);
    EXPECT_EQ(error_of(replies.one(1)), "page navigated away before answering — retry");
    EXPECT_EQ(error_of(replies.one(2)), "page navigated away before answering — retry");
    EXPECT_EQ(error_of(replies.one(3)), "page did not answer in time");

    start_eval(this, host, layer, "a", 4, replies);
    command("browser_destroy", {{"id", "a"}});
    host.run_all();
    EXPECT_EQ(error_of(replies.one(4)), "browser closed");

    start_eval(this, host, layer, "nope", 5, replies);
    EXPECT_EQ(error_of(replies.one(5)), "no native browser nope");
    pane("b").fail_call = Status::err("WebView2 error: 0x00000004 \"script\"");
    start_eval(this, host, layer, "b", 6, replies);
    EXPECT_EQ(error_of(replies.one(6)), "WebView2 error: 0x00000004 \"script\"");
    command("browser_eval", {{"id", "b"}, {"expr", 5}}, 7);
    EXPECT_EQ(error_of(replies.one(7)).rfind("invalid args `expr`", 0), 0u);
    EXPECT_EQ(pending_count(), 0u);
}

TEST_F(Panes, Snapshots) {
    create("a");
    wait_limits().snapshot = 100ms;
    command("browser_snapshot", {{"id", "nope"}, {"format", "PNG"}}, 1);
    command("browser_snapshot", {{"id", "a"}, {"format", ""}}, 2);
    command("browser_snapshot", {{"id", "a"}, {"quality", 256}}, 3);
    EXPECT_TRUE(host.queue.empty());
    EXPECT_EQ(error_of(replies.one(1)), "screenshot format PNG is not supported (png, jpeg)");
    EXPECT_EQ(error_of(replies.one(2)), "screenshot format  is not supported (png, jpeg)");
    EXPECT_EQ(error_of(replies.one(3)).rfind("invalid args `quality`", 0), 0u);

    command("browser_snapshot", {{"id", "a"}, {"format", "jpeg"}, {"quality", 0}}, 4);
    command("browser_snapshot", {{"id", "a"}, {"format", nullptr}}, 5);
    command("browser_snapshot", {{"id", "a"}}, 6);
    command("browser_snapshot", {{"id", "a"}}, 7);
    command("browser_snapshot", {{"id", "nope"}}, 8);
    host.run_all();
    auto &caps = pane("a").captures;
    ASSERT_EQ(caps.size(), 4u);
    EXPECT_EQ(caps[0].first, ImageFormat::jpeg);
    EXPECT_EQ(caps[1].first, ImageFormat::png);
    caps[0].second.send(Captured{true, "img"});
    caps[1].second.send(Captured{false, "capture failed"});
    { Sender<Captured> dropped = std::move(caps[2].second); }
    EXPECT_EQ(replies.one(4).value, "aW1n");
    EXPECT_EQ(error_of(replies.one(5)), "capture failed");
    EXPECT_EQ(error_of(replies.one(6)), "snapshot was dropped before completing");
    EXPECT_EQ(error_of(replies.one(7)), "snapshot timed out");
    EXPECT_EQ(error_of(replies.one(8)), "no native browser nope");
    caps[3].second.send(Captured{true, "late"});  // nobody waits any more
    EXPECT_EQ(replies.count(7), 1u);
}

TEST_F(Panes, SnapshotClips) {
    create("a");
    const nlohmann::json refused[] = {
        {{"x", 0}, {"y", 0}, {"width", 0}, {"height", 10}},
        {{"x", 0}, {"y", 0}, {"width", 10}},
        {{"x", "0"}, {"y", 0}, {"width", 10}, {"height", 10}},
        {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}, {"scale", 0}},
        {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}, {"scale", 11}},
        {{"x", 0}, {"y", 0}, {"width", 20000}, {"height", 10}},
        {{"x", 0}, {"y", 0}, {"width", 2000}, {"height", 10}, {"scale", 9}},
        nlohmann::json::array({0, 0, 10, 10}),
    };
    int slot = 0;
    for (const auto &clip : refused)
        command("browser_snapshot", {{"id", "a"}, {"clip", clip}}, ++slot);
    command("browser_snapshot", {{"id", "a"}, {"full", "yes"}}, ++slot);
    EXPECT_TRUE(host.queue.empty());
    for (int i = 1; i <= slot; ++i) {
        const std::string e = error_of(replies.one(i));
        EXPECT_TRUE(e.rfind("invalid args `clip`", 0) == 0 ||
                    e.rfind("invalid args `full`", 0) == 0)
            << e;
    }
    command("browser_snapshot",
            {{"id", "a"},
             {"clip", {{"x", 1.5}, {"y", 2}, {"width", 30}, {"height", 40}, {"scale", 2}}},
             {"full", true}},
            50);
    command("browser_snapshot", {{"id", "a"}, {"clip", nullptr}}, 51);
    host.run_all();
    const auto &asked = pane("a").capture_requests;
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].full_document);
    ASSERT_TRUE(asked[0].clip);
    EXPECT_EQ(asked[0].clip->x, 1.5);
    EXPECT_EQ(asked[0].clip->scale, 2);
    EXPECT_FALSE(asked[1].full_document);
    EXPECT_FALSE(asked[1].clip);
}

TEST_F(Panes, Cookies) {
    create("a");
    wait_limits().cookies = 100ms;
    // Refused before the UI thread: nothing reaches the store.
    command("browser_cookies", {{"id", "a"}, {"op", "wipe"}}, 1);
    command("browser_cookies",
            {{"id", "a"}, {"op", "set"}, {"cookies", {{{"name", "x"}, {"url", "file:///"}}}}}, 2);
    command("browser_cookies", {{"op", "get"}}, 3);
    EXPECT_TRUE(host.queue.empty());
    EXPECT_EQ(error_of(replies.one(1)).rfind("invalid args `op` for command `browser_cookies`", 0),
              0u);
    EXPECT_EQ(error_of(replies.one(2)).rfind("invalid args `cookies`", 0), 0u);
    EXPECT_EQ(error_of(replies.one(3)).rfind("invalid args `id`", 0), 0u);

    command("browser_cookies", {{"id", "a"}, {"op", "get"}, {"urls", {"https://h/"}}}, 4);
    command("browser_cookies",
            {{"id", "a"},
             {"op", "set"},
             {"cookies", {{{"name", "n"}, {"value", "v"}, {"url", "https://h/p/q"}}}}},
            5);
    command("browser_cookies",
            {{"id", "a"}, {"op", "delete"}, {"name", "n"}, {"url", "https://h/"}}, 6);
    command("browser_cookies", {{"id", "a"}, {"op", "get"}}, 7);
    command("browser_cookies", {{"id", "nope"}, {"op", "get"}}, 8);
    host.run_all();
    auto &asked = pane("a").cookie_replies;
    ASSERT_EQ(asked.size(), 4u);
    Cookie c;
    c.name = "n";
    c.value = "v";
    c.domain = "h";
    c.http_only = true;
    asked[0].send(CookieOutcome{true, "", {c}});
    asked[1].send(CookieOutcome{true, "", {}});
    asked[2].send(CookieOutcome{false, "the store is gone", {}});
    BrowserReply got = replies.one(4);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.value, nlohmann::json::parse(R"([{"domain":"h","expires":-1,"httpOnly":true,
        "name":"n","path":"/","secure":false,"value":"v"}])"));
    EXPECT_EQ(replies.one(5).value, nullptr);
    EXPECT_EQ(pane("a").written.at(0).path, "/p");
    EXPECT_EQ(error_of(replies.one(6)), "the store is gone");
    EXPECT_EQ(error_of(replies.one(7)), "the cookie store timed out");
    EXPECT_EQ(error_of(replies.one(8)), "no native browser nope");
}

}  // namespace
}  // namespace quellmoth::browser
