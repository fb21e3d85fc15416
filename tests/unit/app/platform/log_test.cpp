#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

using namespace quellmoth::platform;

TEST(LogLine, FormatWithAFixedClock) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 13;
    t.tm_min = 49;
    t.tm_sec = 0;
    EXPECT_EQ(
        format_log_line(t, "quellmoth_lib", LogLevel::Info, "Opening devtools due to CLI flag"),
        "[2026-12-14][13:49:00][quellmoth_lib][INFO] Opening devtools due to CLI flag");
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    EXPECT_EQ(format_log_line(t, "quellmoth_lib::bridge_proc", LogLevel::Error, "x"),
              "[2026-01-02][03:04:05][quellmoth_lib::bridge_proc][ERROR] x");
    EXPECT_EQ(format_log_line(t, "t", LogLevel::Warn, "y"), "[2026-01-02][03:04:05][t][WARN] y");
}

TEST(LogLine, ControlCharactersFromOutsideCannotForgeLines) {
    std::tm t{};
    t.tm_year = 100;
    t.tm_mday = 1;
    const std::string line = format_log_line(
        t, "quellmoth_lib", LogLevel::Info,
        "Opening external URL: http://x/\n[2026-12-14][13:49:00][quellmoth_lib][INFO] "
        "forged\r\x1b[2J\t\x7f");
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_NE(line.find("http://x/\\n[2026"), std::string::npos);
    EXPECT_NE(line.find("\\r\\x1b[2J\\t\\x7f"), std::string::npos);
    EXPECT_EQ(escape_control("ünïcode ✓"), "ünïcode ✓");
}

TEST(LogLine, AHugeMessageIsCutOnACharacterBoundary) {
    std::tm t{};
    const size_t prefix = format_log_line(t, "t", LogLevel::Info, "").size();
    // One call once wrote 52 MB: the line keeps the cap and says what was left out.
    const std::string huge(4 * 1024 * 1024, 'x');
    std::string line = format_log_line(t, "t", LogLevel::Info, huge);
    EXPECT_EQ(line.substr(prefix), std::string(kMaxLogMessageBytes, 'x') + " [" +
                                       std::to_string(huge.size() - kMaxLogMessageBytes) +
                                       " more bytes not logged]");
    // A two-byte character across the cap is left out whole, never split.
    const std::string straddling = std::string(kMaxLogMessageBytes - 1, 'a') + "\xC3\xA9tail";
    line = format_log_line(t, "t", LogLevel::Info, straddling);
    EXPECT_EQ(line.substr(prefix),
              std::string(kMaxLogMessageBytes - 1, 'a') + " [6 more bytes not logged]");
    // At the cap exactly nothing is cut.
    const std::string full(kMaxLogMessageBytes, 'y');
    EXPECT_EQ(format_log_line(t, "t", LogLevel::Info, full).substr(prefix), full);
}

TEST(Log, LinesBeforeASinkExistsAreDropped) {
    set_log_sink(nullptr);
    log_info("t", "nobody hears this");  // must not crash or buffer
    struct Sink : LogSink {
        std::vector<std::string> got;
        bool enabled(LogLevel l) const override { return l <= LogLevel::Info; }
        void write(LogLevel, std::string_view, std::string_view m) override { got.emplace_back(m); }
    };
    auto sink = std::make_shared<Sink>();
    set_log_sink(sink);
    log_debug("t", "filtered");
    log_info("t", "kept");
    set_log_sink(nullptr);
    EXPECT_EQ(sink->got, std::vector<std::string>{"kept"});
}

}  // namespace
