#include <gtest/gtest.h>

#include "src/lib/mask.h"
#include "src/lib/opener.h"
#include "src/lib/setup.h"

namespace {

using quellmoth::lib::debug_list;
using quellmoth::lib::mask_args;
using V = std::vector<std::string>;

TEST(MaskedArguments, HideQueriesAndTokenValues) {
    struct Case {
        V in, out;
    } cases[] = {
        {{"/usr/bin/quellmoth"}, {"/usr/bin/quellmoth"}},
        {{"q", "quellmoth://auth/login?token=abc&email=a@b"},
         {"q", "quellmoth://auth/login?[masked]"}},
        {{"q", "a?b?c"}, {"q", "a?[masked]"}},
        {{"q", "?"}, {"q", "?[masked]"}},
        {{"q", "https://x/cb#access_token=abc"}, {"q", "https://x/cb#[masked]"}},
        {{"q", "--token", "T", "--other", "x"}, {"q", "--token", "[masked]", "--other", "x"}},
        {{"q", "--session-token", "S"}, {"q", "--session-token", "[masked]"}},
        {{"q", "--token=T"}, {"q", "--token=[masked]"}},
        {{"q", "--session-token=S?x"}, {"q", "--session-token=[masked]"}},
        {{"q", "--token"}, {"q", "--token"}},  // last: nothing follows to mask
        {{"q", "--token", "--token", "x"}, {"q", "--token", "[masked]", "x"}},
        {{"q", "--tokenx", "x"}, {"q", "--tokenx", "x"}},
        // The bridge agent's short option, apart and attached.
        {{"q", "-A", "S", "-W", "/w"}, {"q", "-A", "[masked]", "-W", "/w"}},
        {{"q", "-AS3cret"}, {"q", "-A[masked]"}},
        {{"q", "-A"}, {"q", "-A"}},
        {{"q", "-a", "x", "--A", "y"}, {"q", "-a", "x", "--A", "y"}},
    };
    for (const auto &c : cases) EXPECT_EQ(mask_args(c.in), c.out) << debug_list(c.in);
}

TEST(MaskedArguments, DebugFormQuotesAndEscapes) {
    EXPECT_EQ(debug_list({}), "[]");
    EXPECT_EQ(debug_list({"a", "b c"}), R"(["a", "b c"])");
    EXPECT_EQ(debug_list({"say \"hi\"", "C:\\x", "l1\nl2\r\t", std::string("\x1b[2J")}),
              R"(["say \"hi\"", "C:\\x", "l1\nl2\r\t", "\u{1b}[2J"])");
}

TEST(MaskedArguments, DebugFormMarksWhatCannotBeSeen) {
    // Bytes that are not UTF-8 and invisible characters never pass into the log unmarked.
    EXPECT_EQ(debug_list({"a\xff", "b\xE2\x80\x8B", "caf\xC3\xA9"}),
              "[\"a\xEF\xBF\xBD\", \"b\\u{200b}\", \"caf\xC3\xA9\"]");
}

TEST(DevtoolsFlag, ExactMatchesOnly) {
    EXPECT_TRUE(quellmoth::lib::devtools_flag({"q", "-d"}));
    EXPECT_TRUE(quellmoth::lib::devtools_flag({"q", "x", "--debug"}));
    EXPECT_TRUE(quellmoth::lib::devtools_flag({"--devtools"}));  // the path counts too
    EXPECT_FALSE(quellmoth::lib::devtools_flag({"q", "--DEVTOOLS", "-debug", "-D", "d", " -d"}));
}

TEST(Opener, OnlyWebMailAndPhoneLinks) {
    for (const char *ok :
         {"http://x.example/", "https://x.example/a?b", "HTTPS://X", "mailto:a@b", "tel:+123"}) {
        EXPECT_TRUE(quellmoth::lib::opener_allows(ok)) << ok;
    }
    for (const char *bad :
         {"file:///etc/passwd", "javascript:alert(1)", "quellmoth://auth", "x-scheme:foo",
          "/bin/sh", "-help", "http:foo", "https x", "ftp://x", ""}) {
        EXPECT_FALSE(quellmoth::lib::opener_allows(bad)) << bad;
    }
    EXPECT_EQ(quellmoth::lib::open_url("file:///etc/passwd").error(),
              "Not allowed to open url file:///etc/passwd");
}

}  // namespace
