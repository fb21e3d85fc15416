#include <gtest/gtest.h>

#include <thread>

#include "base/one_shot.h"
#include "platform/fake/fake_app.h"

namespace {

using namespace quellmoth::platform;
using fake::FakeApp;
using fake::FakeWindow;
using quellmoth::End;
using quellmoth::one_shot;
using quellmoth::Receiver;

Context one_window(const char *label = "main") {
    Context ctx;
    ctx.identifier = "test.app";
    WindowConfig w;
    w.label = label;
    ctx.windows = {w};
    return ctx;
}

TEST(App, PluginsAreSetUpAndSeeWindowsInTheOrderAddedThenTheSetUpHookRuns) {
    std::vector<std::string> seen;
    Builder b;
    for (const char *name : {"first", "second", "third"}) {
        Plugin p;
        p.name = name;
        p.setup = [&seen, name](App &) {
            seen.push_back(std::string("setup ") + name);
            return Status{};
        };
        p.on_window_ready = [&seen, name](App &, Window &w) {
            seen.push_back(std::string("ready ") + name + " " + w.label());
        };
        b.plugin(p);
    }
    b.setup([&seen](App &app) {
        seen.push_back("setup hook, windows: " + std::to_string(app.windows().size()));
        return Status{};
    });
    FakeApp app(std::move(b), one_window());
    ASSERT_TRUE(app.start());
    EXPECT_EQ(seen, (std::vector<std::string>{"setup first", "setup second", "setup third",
                                              "ready first main", "ready second main",
                                              "ready third main", "setup hook, windows: 1"}));
}

TEST(App, AFailingPluginOrSetUpHookStopsTheStart) {
    Builder b;
    Plugin broken;
    broken.name = "broken";
    broken.setup = [](App &) { return Status::err("no"); };
    b.plugin(broken);
    FakeApp app(std::move(b), one_window());
    auto s = app.start();
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "plugin broken failed to initialize: no");
    EXPECT_TRUE(app.windows().empty());

    Builder b2;
    b2.setup([](App &) { return Status::err("logging failed"); });
    FakeApp app2(std::move(b2), one_window());
    EXPECT_EQ(app2.start().error(), "logging failed");
}

TEST(App, EventsFromManyThreadsReachTheMainWindowInEmissionOrderPerThread) {
    FakeApp app(Builder{}, one_window());
    ASSERT_TRUE(app.start());
    app.add_listener("tick", 1);
    app.add_listener("last", 2);
    app.emit("unheard", nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&app, t] {
            for (int i = 0; i < 500; ++i) app.emit("tick", Json{{"t", t}, {"i", i}});
        });
    }
    for (auto &th : threads) th.join();
    app.emit("last", nullptr);
    app.run_pending();
    ASSERT_EQ(app.delivered.size(), 2001u);
    int next[4] = {0, 0, 0, 0};
    for (size_t k = 0; k + 1 < app.delivered.size(); ++k) {
        const auto &[label, e] = app.delivered[k];
        EXPECT_EQ(label, "main");
        const int t = e.payload["t"];
        EXPECT_EQ(e.payload["i"].get<int>(), next[t]++);
    }
    EXPECT_EQ(app.delivered.back().second.event, "last");
}

TEST(App, EventPayloadsKeepTheirKeyOrder) {
    FakeApp app(Builder{}, one_window());
    ASSERT_TRUE(app.start());
    app.add_listener("bridge-exit", 1);
    EventPayload exit;
    exit["generation"] = 7;
    exit["code"] = nullptr;
    app.emit("bridge-exit", exit);
    app.run_pending();
    ASSERT_EQ(app.delivered.size(), 1u);
    EXPECT_EQ(app.delivered[0].second.payload.dump(), R"({"generation":7,"code":null})");
}

struct Call {
    std::optional<CommandResult> result;
    IpcCall make(std::string cmd, Json args = Json::object()) {
        IpcCall c;
        c.window_label = "main";
        c.top_frame = true;
        c.app_origin = true;
        c.command = std::move(cmd);
        c.args = std::move(args);
        c.responder = Responder([this](CommandResult r) { result = std::move(r); });
        return c;
    }
};

TEST(App, IpcIsServedOnlyToTheMainWindowsTopFrameWithTheAppOrigin) {
    Builder b;
    b.commands({{"echo", [](App &, Invocation &inv) { inv.responder.resolve(inv.args); }}});
    FakeApp app(std::move(b), one_window());
    ASSERT_TRUE(app.start());

    Call ok;
    app.handle_ipc(ok.make("echo", {{"a", 1}}));
    ASSERT_TRUE(ok.result && ok.result->ok());
    EXPECT_EQ(ok.result->value(), (Json{{"a", 1}}));

    const auto refused = [&](auto tweak) {
        Call c;
        IpcCall call = c.make("echo");
        tweak(call);
        app.handle_ipc(std::move(call));
        return c.result && !c.result->ok() &&
               c.result->error() ==
                   "command echo not allowed: only the application's own pages may call it";
    };
    EXPECT_TRUE(refused([](IpcCall &c) { c.top_frame = false; }));
    EXPECT_TRUE(refused([](IpcCall &c) { c.app_origin = false; }));
    EXPECT_TRUE(refused([](IpcCall &c) { c.window_label = "pane"; }));

    Call unknown;
    app.handle_ipc(unknown.make("Echo"));
    EXPECT_EQ(unknown.result->error(), "command Echo not found");
    Call plugin;
    app.handle_ipc(plugin.make("plugin:window|minimize"));
    EXPECT_FALSE(plugin.result->ok());
    Call not_object;
    app.handle_ipc(not_object.make("echo", Json::array()));
    EXPECT_FALSE(not_object.result->ok());
}

TEST(App, AResponderDroppedWithoutAnswerRejectsAndAnswersOnlyOnce) {
    std::vector<CommandResult> got;
    {
        Responder r([&](CommandResult res) { got.push_back(std::move(res)); });
        Responder copy = r;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].error(), "the command ended without a reply");
    got.clear();
    Responder r([&](CommandResult res) { got.push_back(std::move(res)); });
    r.resolve(1);
    r.reject("late");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].ok());
}

TEST(App, ArgumentErrorsNameTheKeyAndTheCommand) {
    Invocation inv{"get_env_var", Json{{"n", 1}, {"flag", "yes"}, {"count", -1}}, "main", {}};
    EXPECT_EQ(arg_string(inv, "name").error(),
              "invalid args `name` for command `get_env_var`: command get_env_var missing required "
              "key name");
    EXPECT_EQ(arg_string(inv, "n").error(),
              "invalid args `n` for command `get_env_var`: invalid type: expected a string");
    EXPECT_FALSE(arg_bool(inv, "flag"));
    EXPECT_FALSE(arg_u64(inv, "count"));
    EXPECT_EQ(*arg_i64(inv, "count"), -1);
    EXPECT_FALSE(arg_optional_string(inv, "missing")->has_value());
}

TEST(App, ExitRunsTheExitEventOnceThenEndsTheLoop) {
    int exits = 0;
    Builder b;
    Plugin p;
    p.name = "watch";
    p.on_event = [&](App &, const RunEvent &e) { exits += e.kind == RunEventKind::Exit; };
    b.plugin(p);
    FakeApp app(std::move(b), one_window(),
                [&](App &, const RunEvent &e) { exits += e.kind == RunEventKind::Exit; });
    ASSERT_TRUE(app.start());
    app.exit(3);
    app.exit(4);
    EXPECT_EQ(exits, 2);  // the plugin and the callback, once each
    EXPECT_EQ(app.exit_code, 3);
    EXPECT_FALSE(app.post([] {}));
}

TEST(App, ClosingTheLastWindowExits) {
    FakeApp app(Builder{}, one_window());
    ASSERT_TRUE(app.start());
    app.close_window("main");
    EXPECT_EQ(app.exit_code, 0);
}

TEST(Runtime, OneShotDeliversTimesOutAndReportsDroppedWork) {
    TaskRuntime rt(2, 2);
    {
        auto [tx, rx] = one_shot<int>();
        ASSERT_TRUE(rt.spawn([tx] { tx.send(7); }));
        auto r = rx.wait_for(std::chrono::seconds(5));
        ASSERT_EQ(r.end, End::value);
        EXPECT_EQ(*r.value, 7);
    }
    {
        auto [tx, rx] = one_shot<int>();
        auto r = rx.wait_for(std::chrono::milliseconds(20));
        EXPECT_EQ(r.end, End::timed_out);
        tx.send(1);
    }
    {
        auto [tx, rx] = one_shot<int>();
        ASSERT_TRUE(rt.spawn_blocking([tx = std::move(tx)] {}));  // work that never answers
        auto r = rx.wait_for(std::chrono::seconds(5));
        EXPECT_EQ(r.end, End::closed);
    }
    rt.shutdown();
    EXPECT_FALSE(rt.spawn([] {}));
}

TEST(Runtime, BlockingPoolRunsBlockingWorkSideBySide) {
    TaskRuntime rt(1, 4);
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<Receiver<int>> done;
    for (int i = 0; i < 4; ++i) {
        auto [tx, rx] = one_shot<int>();
        done.push_back(std::move(rx));
        rt.spawn_blocking([&, tx] {
            int now = ++inside;
            int prev = most.load();
            while (now > prev && !most.compare_exchange_weak(prev, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            --inside;
            tx.send(1);
        });
    }
    for (auto &rx : done) EXPECT_EQ(rx.wait_for(std::chrono::seconds(5)).end, End::value);
    EXPECT_GT(most.load(), 1);
}

}  // namespace
