// The page's messages are parsed with a bound on their nesting, so a hostile one is refused with
// a reason instead of ending the application.
#include <gtest/gtest.h>

#include "platform/ipc.h"

namespace {

using quellmoth::platform::kMaxIpcDepth;
using quellmoth::platform::parse_ipc_message;

std::string nested(size_t levels, const char *open = "[", const char *close = "]") {
    std::string s;
    for (size_t i = 0; i < levels; ++i) s += open;
    s += "1";
    for (size_t i = 0; i < levels; ++i) s += close;
    return s;
}

TEST(IpcMessage, NestingIsBoundedWithAClearError) {
    const std::string too_deep = "IPC message nested deeper than 128 levels";
    // 200,000 levels once ended the application; now it is a refused call.
    EXPECT_EQ(parse_ipc_message(R"({"cmd":"x","args":{"a":)" + nested(200000) + "}}").error(),
              too_deep);
    EXPECT_EQ(parse_ipc_message(nested(kMaxIpcDepth + 1)).error(), too_deep);
    // An unclosed flood is refused the same way, before any parse.
    EXPECT_EQ(parse_ipc_message(std::string(1000000, '{')).error(), too_deep);
    EXPECT_TRUE(parse_ipc_message(nested(kMaxIpcDepth)).ok());
    auto mixed = parse_ipc_message(R"({"cmd":"x","args":{"a":[{"b":[1]}]}})");
    ASSERT_TRUE(mixed.ok());
    EXPECT_EQ((*mixed)["args"]["a"][0]["b"][0], 1);
}

TEST(IpcMessage, BracketsInsideStringsDoNotCount) {
    const std::string text =
        std::string(R"({"cmd":"x","args":{"s":")") + std::string(5000, '[') + R"(\"]]\\"}})";
    auto parsed = parse_ipc_message(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ((*parsed)["args"]["s"].get<std::string>().size(), 5000u + 4u);
}

TEST(IpcMessage, MalformedTextIsRefused) {
    for (const char *bad : {"", "{", "{\"cmd\":}", "[1,]", "nul", "{\"a\":1}x"}) {
        EXPECT_EQ(parse_ipc_message(bad).error(), "malformed IPC message") << bad;
    }
}

}  // namespace
