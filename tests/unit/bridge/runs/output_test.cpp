#include "bridge/runs/output.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <random>
#include <string>
#include <vector>

#include "tests/unit/bridge/run_fixture.h"

namespace {

std::string strip(const std::vector<std::string> &pieces) {
    int32_t st = 0;
    std::string out;
    for (std::string p : pieces) {
        size_t n = strip_escapes(&st, (uint8_t *)p.data(), p.size());
        out.append(p.data(), n);
    }
    return out;
}

TEST(OutputStrip, SequencesAcrossReads) {
    struct Case {
        std::vector<std::string> in;
        std::string out;
    } cases[] = {
        {{"abc\x1b", "[1Gdef"}, "abc\rdef"},
        {{"abc\x1b[1Gdef"}, "abc\rdef"},
        {{"\x1b[G\x1b[0G"}, "\r\r"},
        {{"x\x1b[2Gy"}, "xy"},
        {{"\x1b]0;title\x1b", "\\after"}, "after"},
        {{"\x1b]0;title\x07", "after"}, "after"},
        {{"\x1b(Bq\x1b)0r"}, "qr"},
        {{"\x1b[?2004h$ \x1b[?2004l"}, "$ "},
        {{"\x1b[38;5;196mred\x1b[0m"}, "red"},
        {{"tab\tbs\b\r\n\xc3\xa9"}, "tab\tbs\b\r\n\xc3\xa9"},
        {{"\x1b=keypad"}, "keypad"},
    };
    for (const Case &c : cases) EXPECT_EQ(strip(c.in), c.out);
}

// ---- The pipeline's output must not depend on where reads end ---------------------------------

struct result {
    std::string output;
    bool done = false;
    int code = 0;
    bool operator==(const result &o) const {
        return output == o.output && done == o.done && code == o.code;
    }
};

// Recorded streams.
struct stream_case {
    const char *name;
    std::string stream;
    std::string output;  // expected
    bool done;
    int code;
};

std::string expand(const std::string &t, const std::string &begin, const std::string &step) {
    std::string out;
    for (char c : t) {
        if (c == '\x01')
            out += begin;
        else if (c == '\x02')
            out += step;
        else
            out += c;
    }
    return out;
}

// "\x01" stands for the begin marker, "\x02" for the step marker.
#define BEGIN "\x01"
#define STEP "\x02"

std::vector<stream_case> cases() {
    return {
        {"echo, prompt, CRLF",
         ". '/tmp/qlm-run-0123.sh'\r\n$ \r\n" BEGIN "\r\nhi\r\n\r\n" STEP ":3\r\n$ ", "hi\r\n",
         true, 3},
        {"escape sequences",
         "\x1b]0;t\x07\x1b[?2004l" BEGIN "\r\n\x1b[31mred\x1b[0m\r\n\x1b[1Gdraw\r\n\r\n\x1b[K" STEP
         ":0\r\n",
         "red\r\n\rdraw\r\n", true, 0},
        {"partial marker in output",
         BEGIN "\r\nsee __BRIDGE_STEP_ and __BRIDGE_\r\n\r\n" STEP ":0\r\n",
         "see __BRIDGE_STEP_ and __BRIDGE_\r\n", true, 0},
        {"negative code", BEGIN "\r\nx\r\n\r\n" STEP ":-2\r\n", "x\r\n", true, -2},
        {"marker then :x", BEGIN "\r\n" STEP ":x\r\n\r\n" STEP ":0\r\n", STEP ":x\r\n", true, 0},
        {"line break, then a marker that is no end line",
         BEGIN "\r\nok\r\n" STEP ":-y\r\n\r\n" STEP ":0\r\n", "ok\r\n" STEP ":-y\r\n", true, 0},
        {"marker, CR, no LF", BEGIN "\r\n" STEP ":5\rZ\r\n\r\n" STEP ":1\r\n", STEP ":5\rZ\r\n",
         true, 1},
        {"empty line before end line", BEGIN "\r\nx\n\n" STEP ":0\r\n", "x\n", true, 0},
        {"LF only", BEGIN "\nout\n\n" STEP ":7\n", "out\n", true, 7},
        {"no line break before marker", BEGIN "\r\nabc" STEP ":4\r\n", "abc", true, 4},
        {"begin marker split by echo quotes",
         "printf '\\n__BRIDGE_''rest'\r\n" BEGIN "\r\nok\r\n\r\n" STEP ":0\r\n", "ok\r\n", true, 0},
        {"too many digits", BEGIN "\r\n" STEP ":123456789012\r\n\r\n" STEP ":2\r\n",
         STEP ":123456789012\r\n", true, 2},
        {"no end line yet", BEGIN "\r\nstill running\r\n", "still running", false, 0},
        {"trailing data after end line", BEGIN "\r\ny\r\n\r\n" STEP ":9\r\nprompt$ more", "y\r\n",
         true, 9},
    };
}

// Feeds a recorded stream, cut at the given offsets, into a freshly armed session. Markers are
// fresh per session, so the step marker in the output is put back as "S" for comparing.
result run_stream(const stream_case &c, const std::vector<size_t> &cuts) {
    run_fixture fx;
    session *s = fx.armed_session();
    s->one_shot = 0;
    const std::string step = s->step_marker;
    std::string stream = expand(c.stream, s->begin_marker, step);
    size_t at = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t end : ends) {
        if (end <= at || at >= stream.size()) continue;
        std::string piece = stream.substr(at, end - at);
        if (s->in_use && s->step_state == 1)
            session_feed(&fx.ctx, s, (uint8_t *)piece.data(), piece.size());
        at = end;
    }
    session_flush_batch(&fx.ctx, s);
    result r;
    r.output = fx.output();
    for (size_t p; (p = r.output.find(step)) != std::string::npos;)
        r.output.replace(p, step.size(), STEP);
    if (const recorded_frame *f = fx.find("step_done")) {
        r.done = true;
        r.code = f->exit_code;
    }
    return r;
}

size_t stream_len(const stream_case &c) {
    return expand(c.stream, std::string(49, 'b'), std::string(48, 's')).size();
}

TEST(OutputPipeline, RecordedStreamsGiveTheirOutput) {
    for (const stream_case &c : cases()) {
        result r = run_stream(c, {});
        EXPECT_EQ(r.output, c.output) << c.name;
        EXPECT_EQ(r.done, c.done) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
    }
}

// Every split position, and random splits into many pieces, give the same bytes and code.
TEST(OutputPipeline, SplitAnywhereGivesTheSameResult) {
    unsigned seed = (unsigned)time(nullptr);
    if (const char *env = getenv("QUELLMOTH_TEST_SEED")) seed = (unsigned)strtoul(env, nullptr, 10);
    printf("split test seed %u (QUELLMOTH_TEST_SEED reruns it)\n", seed);
    std::mt19937 rng(seed);
    for (const stream_case &c : cases()) {
        const size_t len = stream_len(c);
        const result whole = run_stream(c, {});
        for (size_t cut = 1; cut < len; cut++) {
            result r = run_stream(c, {cut});
            EXPECT_TRUE(r == whole)
                << c.name << ": split at " << cut << " gives [" << r.output << "] code " << r.code;
        }
        for (int round = 0; round < 200; round++) {
            std::vector<size_t> cuts;
            for (size_t at = 0; at < len;) {
                at += 1 + rng() % 9;
                cuts.push_back(at);
            }
            result r = run_stream(c, cuts);
            EXPECT_TRUE(r == whole)
                << c.name << ": random split round " << round << " (seed " << seed << ")";
        }
    }
}

TEST(OutputPipeline, ShellWithoutBeginMarkerPassesThroughAfterTheDrainLimit) {
    run_fixture fx;
    session *s = fx.armed_session();
    std::string junk(1000, 'j');
    for (int i = 0; i < 70; i++)
        session_feed(&fx.ctx, s, (uint8_t *)std::string(junk).data(), junk.size());
    session_flush_batch(&fx.ctx, s);
    EXPECT_EQ(s->draining, 0);
    EXPECT_GT(fx.output().size(), 0u);
    EXPECT_LE(fx.output().size(), 70000u - 65000u);
}

TEST(OutputBatch, MaskingAndFrameSizes) {
    run_fixture fx;
    session *s = fx.armed_session();
    strcpy(fx.ctx.device_token, "abcdef");
    std::string text = "x abcdef y abcdef\n";
    session_batch_append(&fx.ctx, s, (const uint8_t *)text.data(), text.size());
    EXPECT_TRUE(fx.frames.empty()) << "a small batch waits";
    std::string big(20481, 'z');
    session_batch_append(&fx.ctx, s, (const uint8_t *)big.data(), big.size());
    ASSERT_EQ(fx.frames.size(), 2u);
    EXPECT_EQ(fx.frames[0].data, "x abcd** y abcd**\n") << "the waiting batch goes first";
    EXPECT_EQ(fx.frames[1].data.size(), 20481u);
    std::string chunk(16384, 'q');
    session_batch_append(&fx.ctx, s, (const uint8_t *)chunk.data(), chunk.size());
    EXPECT_EQ(fx.frames.size(), 3u) << "a batch above 16,383 bytes is sent at once";
    // A short token is masked whole.
    strcpy(fx.ctx.device_token, "ab");
    uint8_t buf[] = "ab-ab";
    mask_device_token(&fx.ctx, buf, 5);
    EXPECT_STREQ((char *)buf, "**-**");
}

}  // namespace
