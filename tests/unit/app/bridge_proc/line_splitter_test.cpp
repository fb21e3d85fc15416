#include "src/bridge_proc/line_splitter.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace quellmoth::bridge_proc {
namespace {

std::vector<std::string> split(const std::vector<std::string> &chunks) {
    std::vector<std::string> lines;
    LineSplitter splitter;
    const LineSplitter::Sink sink = [&](std::string_view line) { lines.emplace_back(line); };
    for (const auto &chunk : chunks) splitter.feed(chunk, sink);
    splitter.finish(sink);
    return lines;
}

TEST(LineSplitter, LineEndsMaySpanReads) {
    EXPECT_EQ(split({"a\r", "\nb", "\n", "\n", "c"}),
              (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(split({"ab", "cd\r\r\n"}), (std::vector<std::string>{"abcd\r"}));
}

TEST(LineSplitter, AnEndlessLineIsCutInBoundedPiecesAtCharacterBoundaries) {
    // "é" is two bytes; with one leading 'x' a cut at the limit would fall inside one.
    std::string text = "x";
    while (text.size() < 3 * LineSplitter::MAX_LINE) text += "\xC3\xA9";
    const auto lines = split({text});
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const auto &line : lines) {
        EXPECT_LE(line.size(), LineSplitter::MAX_LINE);
        EXPECT_TRUE(utf8_valid(line));
        joined += line;
    }
    EXPECT_EQ(joined, text);
}

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedPiece) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xE2\x82", "\xEF\xBF\xBD"},  // truncated three-byte sequence
        {"\xE2\x82"
         "A",
         "\xEF\xBF\xBD"
         "A"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(utf8_lossy(in), out);
}

}  // namespace
}  // namespace quellmoth::bridge_proc
