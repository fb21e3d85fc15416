// One map of every command, and the capability in front of the plugins' commands.
#include <gtest/gtest.h>

#include "platform/capability.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/ipc_call.h"

namespace {

using namespace quellmoth::platform;
using fake::FakeApp;
using fake::granted_context;

Plugin plugin_with(const char *name, CommandTable commands) {
    Plugin p;
    p.name = name;
    p.commands = std::move(commands);
    return p;
}

void answer_ok(App &, Invocation &inv) {
    inv.responder.resolve("ok");
}

CommandResult call(FakeApp &app, const std::string &cmd, Caller caller = {"main", true, true},
                   Json args = Json::object()) {
    return fake::ipc_call(app, cmd, std::move(caller), std::move(args));
}

TEST(CommandTable, ADuplicateNameIsRefusedAtBoot) {
    struct Case {
        const char *what;
        std::function<void(Builder &)> build;
        std::string error;
    } cases[] = {
        {"two application rows",
         [](Builder &b) {
             b.commands({{"a", answer_ok}, {"a", answer_ok}});
         },
         "duplicate command a"},
        {"two plugins of one name",
         [](Builder &b) {
             b.plugin(plugin_with("x", {{"c", answer_ok}}))
                 .plugin(plugin_with("x", {{"c", answer_ok}}));
         },
         "duplicate command plugin:x|c"},
        {"a plugin taking a core command",
         [](Builder &b) {
             b.plugin(plugin_with("window", {{"minimize", answer_ok}}));
         },
         "duplicate command plugin:window|minimize"},
    };
    for (const auto &c : cases) {
        Builder b;
        c.build(b);
        EXPECT_EQ(b.command_map().ok(), false) << c.what;
        FakeApp app(std::move(b), granted_context({}));
        auto s = app.start();
        ASSERT_FALSE(s) << c.what;
        EXPECT_EQ(s.error(), c.error) << c.what;
        EXPECT_TRUE(app.windows().empty()) << c.what;
    }
    // A plugin added while running may not take a name either.
    FakeApp app(Builder{}, granted_context({}));
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.add_plugin(plugin_with("event", {{"listen", answer_ok}})).error(),
              "duplicate command plugin:event|listen");
}

TEST(CommandTable, PluginCommandsAreRoutedOnlyWhenTheCapabilityGrantsThem) {
    Builder b;
    b.commands({{"own", answer_ok}});
    b.plugin(plugin_with("demo", {{"granted", answer_ok}, {"ungranted", answer_ok}}));
    FakeApp app(std::move(b),
                granted_context({"plugin:demo|granted", "plugin:demo|unimplemented"}));
    ASSERT_TRUE(app.start());
    struct Case {
        const char *cmd;
        Caller caller;
        std::optional<std::string> error;  // nullopt: answered "ok"
    } cases[] = {
        {"plugin:demo|granted", {"main", true, true}, std::nullopt},
        {"own", {"main", true, true}, std::nullopt},
        {"plugin:demo|ungranted",
         {"main", true, true},
         "plugin:demo|ungranted not allowed. Command not found"},
        {"plugin:demo|unimplemented",
         {"main", true, true},
         "plugin:demo|unimplemented is not supported on this platform"},
        {"plugin:demo|Granted",
         {"main", true, true},
         "plugin:demo|Granted not allowed. Command not found"},
        {"unknown", {"main", true, true}, "command unknown not found"},
        // Wrong window, a frame inside the page (a sandboxed one has an opaque origin), another
        // origin: nothing at all, own commands included.
        {"plugin:demo|granted",
         {"other", true, true},
         "command plugin:demo|granted not allowed: only the application's own pages may call it"},
        {"plugin:demo|granted",
         {"main", false, true},
         "command plugin:demo|granted not allowed: only the application's own pages may call it"},
        {"plugin:demo|granted",
         {"main", false, false},
         "command plugin:demo|granted not allowed: only the application's own pages may call it"},
        {"plugin:demo|granted",
         {"main", true, false},
         "command plugin:demo|granted not allowed: only the application's own pages may call it"},
        {"own",
         {"main", false, true},
         "command own not allowed: only the application's own pages may call it"},
    };
    for (const auto &c : cases) {
        auto r = call(app, c.cmd, c.caller);
        if (!c.error) {
            ASSERT_TRUE(r.ok()) << c.cmd << ": " << r.error();
            EXPECT_EQ(r.value(), "ok");
        } else {
            ASSERT_FALSE(r.ok()) << c.cmd;
            EXPECT_EQ(r.error(), *c.error) << c.cmd;
        }
    }
}

TEST(Capability, GrantsOnlyTheListedCommandsToTheListedWindowsTopFrameOfItsOwnOrigin) {
    Capability cap;
    cap.windows = {"main"};
    cap.granted = {"plugin:fs|read_file", "plugin:fs|read_file", "plugin:window|minimize"};
    struct Case {
        const char *what;
        Caller caller;
        const char *cmd;
        bool allowed;
    } cases[] = {
        {"granted", {"main", true, true}, "plugin:fs|read_file", true},
        {"granted twice counts once", {"main", true, true}, "plugin:window|minimize", true},
        {"not granted", {"main", true, true}, "plugin:window|maximize", false},
        {"wrong window", {"settings", true, true}, "plugin:fs|read_file", false},
        {"a pane", {"", true, false}, "plugin:fs|read_file", false},
        {"subframe", {"main", false, true}, "plugin:fs|read_file", false},
        {"sandboxed iframe", {"main", false, false}, "plugin:fs|read_file", false},
        {"remote page in the main window", {"main", true, false}, "plugin:fs|read_file", false},
    };
    for (const auto &c : cases) {
        auto s = capability_check(cap, c.caller, c.cmd);
        EXPECT_EQ(s.ok(), c.allowed) << c.what;
        if (!s) {
            EXPECT_EQ(s.error(), std::string(c.cmd) + " not allowed. Command not found");
        }
    }
}

TEST(Capability, TheOpenerTakesOnlyMailtoTelHttpAndHttps) {
    Capability cap;
    cap.opener_urls = {"mailto:*", "tel:*", "http://*", "https://*"};
    struct Case {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://example.com/a?b", true},
        {"http://127.0.0.1:3000/", true},
        {"HTTPS://example.com", true},
        {"mailto:a@b.c", true},
        {"tel:+4930123", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:", false},
        {"http:/x", false},
        {"ftp://example.com", false},
        {"qmapp://localhost/", false},
        {"", false},
        {"mailto:", false},
        {"data:text/html,x", false},
    };
    for (const auto &c : cases) EXPECT_EQ(opener_url_allowed(cap, c.url), c.allowed) << c.url;
}

TEST(CoreCommands, AppInformationEventsAndWindowActionsAnswerForReal) {
    Context ctx = granted_context(
        {"plugin:app|version", "plugin:app|name", "plugin:event|listen", "plugin:event|unlisten",
         "plugin:window|toggle_maximize", "plugin:window|is_maximized", "plugin:window|set_title",
         "plugin:window|start_resize_dragging", "plugin:window|minimize"});
    ctx.product_name = "quellmoth";
    ctx.version = {0, 9, 63};
    FakeApp app(Builder{}, ctx);
    ASSERT_TRUE(app.start());
    EXPECT_EQ(call(app, "plugin:app|version").value(), "0.9.63");
    EXPECT_EQ(call(app, "plugin:app|name").value(), "quellmoth");

    app.emit("tick", 1);
    app.run_pending();
    EXPECT_EQ(
        call(app, "plugin:event|listen", {"main", true, true}, {{"event", "tick"}, {"handler", 5}})
            .value(),
        5);
    app.emit("tick", 2);
    app.run_pending();
    EXPECT_EQ(call(app, "plugin:event|unlisten", {"main", true, true},
                   {{"event", "tick"}, {"eventId", 5}})
                  .value(),
              nullptr);
    app.emit("tick", 3);
    app.run_pending();
    ASSERT_EQ(app.delivered.size(), 1u);  // only what was emitted while listened to
    EXPECT_EQ(app.delivered[0].second.payload, 2);
    EXPECT_FALSE(call(app, "plugin:event|listen", {"main", true, true},
                      {{"event", "bad name"}, {"handler", 1}})
                     .ok());

    auto *w = app.fake_window("main");
    EXPECT_EQ(call(app, "plugin:window|is_maximized").value(), false);
    EXPECT_TRUE(call(app, "plugin:window|toggle_maximize").ok());
    EXPECT_EQ(
        call(app, "plugin:window|is_maximized", {"main", true, true}, {{"label", "main"}}).value(),
        true);
    EXPECT_TRUE(call(app, "plugin:window|minimize").ok());
    EXPECT_TRUE(w->minimized);
    EXPECT_TRUE(
        call(app, "plugin:window|set_title", {"main", true, true}, {{"value", "Todo - Quellmoth"}})
            .ok());
    EXPECT_EQ(w->title, "Todo - Quellmoth");
    EXPECT_TRUE(call(app, "plugin:window|start_resize_dragging", {"main", true, true},
                     {{"value", "SouthWest"}})
                    .ok());
    EXPECT_EQ(w->resizing, ResizeDirection::SouthWest);
    EXPECT_FALSE(
        call(app, "plugin:window|start_resize_dragging", {"main", true, true}, {{"value", "Up"}})
            .ok());
    EXPECT_EQ(
        call(app, "plugin:window|minimize", {"main", true, true}, {{"label", "nope"}}).error(),
        "window not found");
}

}  // namespace
