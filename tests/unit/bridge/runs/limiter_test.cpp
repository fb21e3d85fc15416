#include "bridge/runs/limiter.h"
#include "bridge/runs/output.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/bridge/run_fixture.h"

namespace {

std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; i++) s += std::to_string(i) + "\n";
    return s;
}

std::string repeat_line(char c, size_t width, size_t lines) {
    std::string s;
    for (size_t i = 0; i < lines; i++) s += std::string(width, c) + "\n";
    return s;
}

std::string summary(size_t n) {
    return "\n\n... [truncated " + std::to_string(n) + " chars] ...\n\n";
}

// Feeds the text in one piece through the limiter of a session armed with `mode`, then ends the
// step; returns what reached the batch.
std::string limit(const char *mode, const std::string &text) {
    run_fixture fx;
    session *s = fx.armed_session(mode);
    output_sink(&fx.ctx, s, (const uint8_t *)text.data(), text.size());
    output_finish_truncation(&fx.ctx, s);
    session_flush_batch(&fx.ctx, s);
    return fx.output();
}

TEST(Limiter, ModesTable) {
    const std::string lines = numbered_lines(20000);
    const std::string long_line = std::string(1000, 'a') + "\n";
    const std::string full_text = repeat_line('x', 99, 3000);  // 300,000 visible characters
    const std::string raw_text = repeat_line('r', 9999, 100);
    struct Case {
        const char *name;
        const char *mode;
        std::string in, out;
    } cases[] = {
        {"default: head, summary, tail of finished lines", nullptr, lines,
         lines.substr(0, 10000) + summary(lines.size() - 20000) +
             lines.substr(lines.size() - 10000)},
        {"default: a long line is capped", nullptr, long_line,
         std::string(300, 'a') + " ...[+700 chars]\n"},
        {"unknown mode is the default", "wider", long_line,
         std::string(300, 'a') + " ...[+700 chars]\n"},
        {"wide: no line cap", "wide", long_line, long_line},
        {"full: head, then only the summary", "full", full_text,
         full_text.substr(0, 262144) + summary(300000 - 262144)},
        {"raw: nothing cut", "raw", raw_text, raw_text},
    };
    for (const Case &c : cases) EXPECT_EQ(limit(c.mode, c.in), c.out) << c.name;
}

TEST(Limiter, RedrawnLineCountsItsWidthOnce) {
    run_fixture fx;
    session *s = fx.armed_session();
    std::string bar;
    for (int i = 0; i < 1000; i++) bar += std::string(50, '#') + "\r";
    bar += "\n";
    output_sink(&fx.ctx, s, (const uint8_t *)bar.data(), bar.size());
    EXPECT_EQ(s->limiter.total_count, 51u);
    EXPECT_EQ(s->limiter.truncated, 0);
}

TEST(Limiter, TailLineLongerThanTheEditorIsSplitInTheRing) {
    run_fixture fx;
    session *s = fx.armed_session("wide");
    const std::string head = repeat_line('h', 99, 100);  // exactly the 10,000-character head
    // 5,000 characters, then a redraw of the first: only the part after 4,096 is redrawn.
    const std::string tail = std::string(5000, 'a') + "\rB\n";
    output_sink(&fx.ctx, s, (const uint8_t *)head.data(), head.size());
    output_sink(&fx.ctx, s, (const uint8_t *)tail.data(), tail.size());
    output_finish_truncation(&fx.ctx, s);
    session_flush_batch(&fx.ctx, s);
    EXPECT_EQ(fx.output(),
              head + summary(0) + std::string(4096, 'a') + "B" + std::string(903, 'a') + "\n");
}

TEST(Limiter, ParkSummarisesAndResumeCountsFromZero) {
    run_fixture fx;
    session *s = fx.armed_session();
    const std::string lines = numbered_lines(20000);
    output_sink(&fx.ctx, s, (const uint8_t *)lines.data(), lines.size());
    session_park(&fx.ctx, s, 0, "detach");
    ASSERT_EQ(fx.types(), (std::vector<std::string>{"output", "step_awaiting_input"}));
    EXPECT_NE(fx.output().find(summary(lines.size() - 20000)), std::string::npos);
    EXPECT_EQ(s->limiter.head_count, 0u);
    EXPECT_EQ(s->limiter.truncated, 0);
    fx.frames.clear();
    const std::string more = repeat_line('m', 99, 50);
    output_sink(&fx.ctx, s, (const uint8_t *)more.data(), more.size());
    output_finish_truncation(&fx.ctx, s);
    session_flush_batch(&fx.ctx, s);
    EXPECT_EQ(fx.output(), more) << "a fresh head budget after the park";
}

TEST(Limiter, ClassifierTable) {
    struct Case {
        std::string in;
        std::vector<int> classes;
    } cases[] = {
        {"a\n\r", {TERM_PRINT, TERM_LF, TERM_CR}},
        {"\x1b[G", {TERM_SEQ, TERM_SEQ, TERM_CR}},
        {"\x1b[1G", {TERM_SEQ, TERM_SEQ, TERM_SEQ, TERM_CR}},
        {"\x1b[2G", {TERM_SEQ, TERM_SEQ, TERM_SEQ, TERM_SEQ}},
        {"\x1b[K", {TERM_SEQ, TERM_SEQ, TERM_ERASE}},
        {"\x1b[0K", {TERM_SEQ, TERM_SEQ, TERM_SEQ, TERM_ERASE}},
        {"\x1b[2K", {TERM_SEQ, TERM_SEQ, TERM_SEQ, TERM_SEQ}},
        {"\x1b]t\x1b\\x", {TERM_SEQ, TERM_SEQ, TERM_SEQ, TERM_SEQ, TERM_SEQ, TERM_PRINT}},
    };
    for (const Case &c : cases) {
        term_state t = {};
        std::vector<int> got;
        for (char ch : c.in) got.push_back(term_classify(&t, (uint8_t)ch));
        EXPECT_EQ(got, c.classes);
    }
}

}  // namespace
