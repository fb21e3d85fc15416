#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "bridge/main.h"
#include "src/bridge_ffi.h"
#include "src/role.h"

using quellmoth::Role;

namespace {
std::vector<std::string> g_seen;
int g_seen_argc = -1;
bool g_null_terminated = false;
int g_result = 0;
}  // namespace

// Stands in for the agent so the vector it receives can be checked.
int bridge_main(int argc, char **argv) {
    g_seen.clear();
    g_seen_argc = argc;
    for (int i = 0; i < argc; ++i) g_seen.emplace_back(argv[i]);
    g_null_terminated = argv[argc] == nullptr;
    return g_result;
}

TEST(Entry, RoleTable) {
    struct Case {
        std::vector<std::string> args;
        Role role;
        std::vector<std::string> forwarded;
    } cases[] = {
        {{"q"}, Role::App, {}},
        {{"q", "bridge"}, Role::Bridge, {}},
        {{"q", "__job", "3", "abc"}, Role::JobWorker, {"__job", "3", "abc"}},
        {{"q", "bridge", "--profile", "dev", "login"}, Role::Bridge, {"--profile", "dev", "login"}},
        {{"q", "Bridge"}, Role::App, {}},
        {{"q", "BRIDGE"}, Role::App, {}},
        {{"q", " bridge"}, Role::App, {}},
        {{"q", "-d", "bridge"}, Role::App, {}},
        {{"q", "__JOB"}, Role::App, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(quellmoth::pick_role(c.args), c.role) << c.args.size();
        EXPECT_EQ(quellmoth::forwarded_args(c.role, c.args), c.forwarded);
    }
}

TEST(Entry, RunBridgeBuildsConventionalVector) {
    g_result = 3;
    EXPECT_EQ(quellmoth::run_bridge({"__job", "3", "abc"}), 3);
    EXPECT_EQ(g_seen_argc, 4);
    EXPECT_TRUE(g_null_terminated);
    ASSERT_EQ(g_seen.size(), 4u);
    EXPECT_EQ(g_seen[0], quellmoth::bridge_argv0());
    EXPECT_EQ(g_seen[0].front(), '/');
    EXPECT_EQ(g_seen[3], "abc");

    g_result = -1;
    EXPECT_EQ(quellmoth::run_bridge({}), -1);
    EXPECT_EQ(g_seen_argc, 1);
}

TEST(Entry, EmbeddedNulKeepsPositions) {
    g_result = 0;
    quellmoth::run_bridge({"a", std::string("x\0y", 3), "b"});
    ASSERT_EQ(g_seen.size(), 4u);
    EXPECT_EQ(g_seen[1], "a");
    EXPECT_EQ(g_seen[2], "");
    EXPECT_EQ(g_seen[3], "b");
}

TEST(Entry, Utf8Validity) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xc3\xa9", true},
        {"\xf0\x9f\x94\x91", true},
        {"\xc3", false},
        {"\xc0\xaf", false},          // overlong
        {"\xed\xa0\x80", false},      // surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\xff", false},
        {"ok\x80", false},
    };
    for (const auto &c : cases) EXPECT_EQ(quellmoth::utf8_valid(c.bytes), c.valid) << c.bytes;
}
