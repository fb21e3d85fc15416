#include <gtest/gtest.h>

#include <stdexcept>

#include "context/config.h"

namespace {

using namespace quellmoth::context;

const WebAssetTable kEmpty{nullptr, 0, nullptr, 0, 0};

TEST(Config, MainWindowIsCreatedHiddenCentredUndecoratedAtItsSize) {
    const auto c = build_context_thread(kEmpty);
    EXPECT_EQ(c.identifier, "com.quellmoth.desktop");
    EXPECT_EQ(c.product_name, "quellmoth");
    EXPECT_EQ(c.version.text(), "0.9.63");
    ASSERT_EQ(c.windows.size(), 1u);
    const auto &w = c.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Quellmoth");
    EXPECT_EQ(w.width, 1200);
    EXPECT_EQ(w.height, 900);
    EXPECT_TRUE(w.center);
    EXPECT_FALSE(w.visible);
    EXPECT_FALSE(w.decorations);
    EXPECT_TRUE(w.create);
    EXPECT_EQ(c.bundle_icons.size(), 17u);
    EXPECT_EQ(c.default_window_icon.rgba.size(), 4096u);
}

TEST(Config, PluginSettingsHoldExactlyTheThreeEntriesInOrder) {
    const auto c = build_context(kEmpty);
    std::vector<std::string> keys;
    for (auto it = c.plugin_settings.begin(); it != c.plugin_settings.end(); ++it) {
        keys.push_back(it.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"deep-link", "fs", "updater"}));
    EXPECT_EQ(c.plugin_settings["deep-link"]["desktop"]["schemes"][0], "quellmoth");
    EXPECT_EQ(c.plugin_settings["fs"]["requireLiteralLeadingDot"], false);
    const std::string pubkey = c.plugin_settings["updater"]["pubkey"];
    EXPECT_EQ(pubkey.size(), 152u);
    const std::string endpoint = c.plugin_settings["updater"]["endpoints"][0];
    EXPECT_EQ(endpoint.rfind("https://", 0), 0u);
    EXPECT_NE(endpoint.find("/latest/latest.json"), std::string::npos);
}

TEST(Config, ConstantsThatDoNotParseAreRefused) {
    EXPECT_EQ(parse_semver("0.9.63").patch, 63u);
    for (const char *bad : {"", "1", "1.2", "1.2.x", "01.2.3", "1..3", "1.2.3.4"}) {
        EXPECT_THROW(parse_semver(bad), std::invalid_argument) << bad;
    }
    EXPECT_EQ(parse_url("http://localhost:3001/"), "http://localhost:3001/");
    for (const char *bad : {"localhost:3001", "://x", "http:///x", "ht tp://x"}) {
        EXPECT_THROW(parse_url(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
