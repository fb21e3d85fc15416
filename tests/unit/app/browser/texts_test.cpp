// Pure tables: history scripts, request ids, the eval wrapper.
#include "base/siphash.h"
#include "browser/eval_id.h"
#include "browser/scripts.h"
#include "browser/webkit_layer.h"

#include <gtest/gtest.h>

#include <set>

namespace quellmoth::browser {
namespace {

TEST(HistoryScript, Table) {
    EXPECT_EQ(history_script(0), "window.stop()");
    EXPECT_EQ(history_script(-1), "history.go(-1)");
    EXPECT_EQ(history_script(2), "history.go(2)");
    EXPECT_EQ(history_script(INT32_MIN), "history.go(-2147483648)");
    EXPECT_EQ(history_script(INT32_MAX), "history.go(2147483647)");
}

TEST(EvalId, FormatAndSequence) {
    const std::string id0 = format_eval_id(1, 2, 0);
    EXPECT_EQ(id0.size(), 17u);
    EXPECT_EQ(id0.back(), '0');
    EXPECT_EQ(format_eval_id(1, 2, 26).substr(16), "1a");
    EXPECT_EQ(format_eval_id(1, 2, UINT64_MAX).size(), 32u);
    EXPECT_NE(format_eval_id(1, 2, 5).substr(0, 16), format_eval_id(1, 3, 5).substr(0, 16));
    // The hash is SipHash-1-3 of the number's eight little-endian bytes.
    uint8_t le[8] = {5, 0, 0, 0, 0, 0, 0, 0};
    char hex[17];
    snprintf(hex, sizeof hex, "%016llx", (unsigned long long)siphash(1, 3, 1, 2, le, 8));
    EXPECT_EQ(format_eval_id(1, 2, 5), std::string(hex) + "5");

    std::set<std::string> seen;
    std::string prev_hash;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = next_eval_id();
        ASSERT_GE(id.size(), 17u);
        ASSERT_LE(id.size(), 32u);
        ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
        ASSERT_TRUE(seen.insert(id).second);
    }
}

TEST(Scripts, VerbatimSizes) {
    EXPECT_EQ(NAV_REPORT_SCRIPT.size(), 315u);
    EXPECT_EQ(EVAL_WRAPPER_HEAD.size(), 19u);
    EXPECT_EQ(EVAL_WRAPPER_MIDDLE.size(), 210u);
    EXPECT_EQ(EVAL_WRAPPER_TAIL.size(), 170u);
    const std::string s = eval_wrapper("abc", "1 // comment");
    EXPECT_EQ(s.size(), 19u + 3 + 210 + 12 + 1 + 170);
    EXPECT_NE(s.find("var i=\"abc\""), std::string::npos);
    EXPECT_NE(s.find("return (1 // comment\n);"), std::string::npos);
}

TEST(WebviewErrorText, CodeAndMessage) {
    GError *error =
        g_error_new_literal(G_URI_ERROR, G_URI_ERROR_BAD_HOST, "Invalid host \n ");  // code 5
    EXPECT_EQ(webview_error_text(error), "WebView2 error: 0x00000005 \"Invalid host\"");
    g_error_free(error);
}

}  // namespace
}  // namespace quellmoth::browser
