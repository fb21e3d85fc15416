// Pure tables: URL schemes, the debug quoting, SipHash.
#include "base/debug_text.h"
#include "base/siphash.h"
#include "base/url_scheme.h"

#include <gtest/gtest.h>

#include <string>

namespace quellmoth {
namespace {

TEST(UrlScheme, Table) {
    const struct {
        const char *url, *scheme;
    } cases[] = {
        {"https://example.com", "https"},
        {"HTTPS://X", "https"},
        {"HtTp:", "http"},
        {"mailto:a@b", "mailto"},
        {"no colon", ""},
        {":x", ""},
        {"", ""},
        {" http://x", " http"},
        {"Ä:x", "Ä"},
        {"a:b:c", "a"},
    };
    for (const auto &c : cases) EXPECT_EQ(url_scheme(c.url), c.scheme) << c.url;
    EXPECT_TRUE(is_http_url("HTTP://x"));
    EXPECT_TRUE(is_http_url("http:"));
    EXPECT_FALSE(is_http_url(" http://x"));
    EXPECT_FALSE(is_http_url("about:blank"));
    EXPECT_FALSE(is_http_url("httpx://x"));
}

TEST(DebugQuote, Table) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"about:blank", "\"about:blank\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\t\r\n", "\"\\t\\r\\n\""},
        {std::string("a\0b", 3), "\"a\\0b\""},
        {"\x01\x7f", "\"\\u{1}\\u{7f}\""},
        {"e\xCC\x81", "\"e\\u{301}\""},     // combining acute accent
        {"\xE2\x80\x8B", "\"\\u{200b}\""},  // zero-width space, a format character
        {"\xC2\xA0", "\"\\u{a0}\""},        // no-break space
        {"caf\xC3\xA9 \xE2\x9C\x93", "\"caf\xC3\xA9 \xE2\x9C\x93\""},
        {"'", "\"'\""},
    };
    for (const auto &c : cases) EXPECT_EQ(debug_quote(c.in), c.out) << c.in;
}

TEST(SipHash, ReferenceVectors) {
    // SipHash-2-4 with key 00..0f over 00 01 .. (n-1), as its authors publish them.
    const uint64_t expected[] = {
        0x726fdb47dd0e0e31ULL, 0x74f839c593dc67fdULL, 0x0d6c8009d9a94f5aULL, 0x85676696d7fb7e2dULL,
        0xcf2794e0277187b7ULL, 0x18765564cd99a68dULL, 0xcbc9466e58fee3ceULL, 0xab0200f58b01d137ULL,
        0x93f5f5799a932462ULL, 0x9e0082df0ba9e4b0ULL, 0x7a5dbbc594ddb9f3ULL, 0xf4b32f46226bada7ULL,
        0x751e8fbc860ee5fbULL, 0x14ea5627c0843d90ULL, 0xf723ca908e7af2eeULL, 0xa129ca6149be45e5ULL,
    };
    uint8_t msg[16];
    for (int i = 0; i < 16; ++i) msg[i] = static_cast<uint8_t>(i);
    for (size_t n = 0; n < 16; ++n)
        EXPECT_EQ(siphash(2, 4, 0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, msg, n), expected[n])
            << n;
}

}  // namespace
}  // namespace quellmoth
