#include <gtest/gtest.h>

#include "platform/fake/fake_app.h"
#include "platform/plugins/deep_link.h"

namespace {

using namespace quellmoth::platform;
using V = std::vector<std::string>;

std::unique_ptr<fake::FakeApp> app_with(V start_args) {
    Context ctx;
    ctx.identifier = "test.deeplink";
    ctx.plugin_settings["deep-link"] = {{"desktop", {{"schemes", {"quellmoth"}}}}};
    Builder b;
    b.plugin(plugins::deep_link_plugin(std::move(start_args)));
    auto app = std::make_unique<fake::FakeApp>(std::move(b), ctx);
    EXPECT_TRUE(app->start());
    app->add_listener("deep-link://new-url", 1);
    app->run_pending();
    return app;
}

TEST(DeepLink, OnlyTheProgramAndExactlyOneLinkOfTheSchemeIsALink) {
    const std::string login = "quellmoth://auth/login?token=abc&email=a%40b";
    struct Case {
        V args;
        bool link;
    } cases[] = {
        {{"/bin/q", login}, true},
        {{"/bin/q", "QUELLMOTH://auth/verify?x=1"}, true},  // schemes ignore case
        {{"/bin/q", login, "-d"}, false},
        {{"/bin/q"}, false},
        {{"/bin/q", "https://quellmoth.example/auth"}, false},
        {{"/bin/q", "quellmoth-app://x"}, false},
        {{"/bin/q", "quellmoth"}, false},
        {{"/bin/q", "quellmoth:// spaced"}, false},
        {{"/bin/q", "1quellmoth://x"}, false},
    };
    for (const auto &c : cases) {
        auto app = app_with({});
        plugins::deep_link_forward(*app, c.args);
        app->run_pending();
        if (c.link) {
            ASSERT_EQ(app->delivered.size(), 1u) << c.args[1];
            EXPECT_EQ(app->delivered[0].second.event, "deep-link://new-url");
            EXPECT_EQ(app->delivered[0].second.payload, EventPayload::array({c.args[1]}));
            EXPECT_EQ(app->state<plugins::DeepLinks>().current(), c.args[1]);
        } else {
            EXPECT_TRUE(app->delivered.empty()) << (c.args.size() > 1 ? c.args[1] : "");
        }
    }
}

TEST(DeepLink, TheStartsOwnLinkBecomesTheCurrentOne) {
    auto app = app_with({"/bin/q", "quellmoth://auth/login?x"});
    EXPECT_EQ(app->state<plugins::DeepLinks>().current(), "quellmoth://auth/login?x");
}

}  // namespace
