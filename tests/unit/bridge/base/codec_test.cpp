// The JSON reader and writer and base64, against the edge cases their callers rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/base/base64.h"
#include "bridge/base/json.h"

namespace {

std::string decode(const std::string &text, size_t cap = 64) {
    uint8_t out[64];
    const size_t n = b64_decode(text.data(), text.size(), out, cap);
    return std::string(reinterpret_cast<char *>(out), n);
}

TEST(Base64, DecodeTable) {
    struct Case {
        std::string text;
        size_t cap;
        std::string want;
    } cases[] = {
        {"QQ", 64, "A"},
        {"QQ==", 64, "A"},
        {"QQ==garbage!", 64, "A"},
        {"Q", 64, ""},
        {"QUJD\r\nREVG", 64, "ABCDEF"},
        {"Q U\tJ D", 64, "ABC"},
        {"QUJ-", 64, ""},
        {"QUJ_", 64, ""},
        {"QUJ\x80", 64, ""},
        {"", 64, ""},
        {"QUJD", 2, ""},
        {"QUJD", 3, "ABC"},
        {"QUJDRA", 4, "ABCD"},
        {"QUJDRA", 3, ""},
        {"QUJDREU", 4, ""},
        {"QUJDREU", 5, "ABCDE"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decode(c.text, c.cap), c.want) << "text " << c.text << " cap " << c.cap;
    }
}

TEST(Base64, EncodeCapacityAndRoundTrip) {
    char out[16];
    EXPECT_EQ(b64_encode(nullptr, 0, out, 1), 0u);
    EXPECT_STREQ(out, "");
    const uint8_t a[] = {0x41, 0x42};
    EXPECT_EQ(b64_encode(a, 1, out, sizeof out), 4u);
    EXPECT_STREQ(out, "QQ==");
    EXPECT_EQ(b64_encode(a, 2, out, 4), 0u);
    EXPECT_EQ(b64_encode(a, 2, out, 5), 4u);
    EXPECT_STREQ(out, "QUI=");
    // Every byte value, every tail length.
    uint8_t all[256];
    for (int i = 0; i < 256; i++) all[i] = static_cast<uint8_t>(i);
    char text[400];
    uint8_t back[256];
    for (size_t n : {0u, 1u, 2u, 3u, 254u, 255u, 256u}) {
        const size_t t = b64_encode(all, n, text, sizeof text);
        ASSERT_EQ(t, b64_encoded_cap(n) - 1);
        ASSERT_EQ(b64_decode(text, t, back, sizeof back), n);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(back), n),
                  std::string(reinterpret_cast<char *>(all), n));
    }
}

struct Found {
    int ok;
    json_type type;
    std::string value;
};

Found find(const std::string &text, const char *key) {
    json_type t = JSON_NULL;
    json_span s{nullptr, 0};
    const int ok = json_find_key(text.data(), text.size(), key, &t, &s);
    return {ok, t, ok ? std::string(s.ptr, s.len) : std::string()};
}

TEST(JsonReader, FindKeyTable) {
    struct Case {
        std::string text;
        const char *key;
        int ok;
        json_type type;
        std::string value;
    } cases[] = {
        {R"({"a":1,"b":2})", "b", 1, JSON_NUMBER, "2"},
        {R"({"a":[1,,2],"b":2})", "b", 0, JSON_NULL, ""},
        {R"({"b":2,"a":[1,,2]})", "b", 1, JSON_NUMBER, "2"},
        {R"({"\u0061":1})", "a", 0, JSON_NULL, ""},
        {R"([{"a":1}])", "a", 0, JSON_NULL, ""},
        {R"({"a":trueX})", "a", 1, JSON_TRUE, "true"},
        {R"({"a":1,})", "a", 1, JSON_NUMBER, "1"},
        {R"( { "k" : "v\"w" , "o":{"x":[1]}})", "k", 1, JSON_STRING, R"(v\"w)"},
        {R"({"k":1,"o":{"x":[1]}})", "o", 1, JSON_OBJECT, R"({"x":[1]})"},
        {R"({"o":{"x":1}})", "x", 0, JSON_NULL, ""},
        {R"({"a":1,"a":2})", "a", 1, JSON_NUMBER, "1"},
        {R"({"a":null,"b":false})", "b", 1, JSON_FALSE, "false"},
        {R"({"a":1 "b":2})", "b", 0, JSON_NULL, ""},
        {"{\"a\":\x01}", "a", 0, JSON_NULL, ""},
        {"{\"a\":\"x\x01\xff\"}", "a", 1, JSON_STRING, "x\x01\xff"},
        {R"({"n":1-2..e})", "n", 1, JSON_NUMBER, "1-2..e"},
        {R"({"s":"abc)", "s", 0, JSON_NULL, ""},
        {R"({"s":"a\u00)", "s", 0, JSON_NULL, ""},
        {"\x0b{\"a\":1}", "a", 0, JSON_NULL, ""},
    };
    for (const auto &c : cases) {
        const Found f = find(c.text, c.key);
        EXPECT_EQ(f.ok, c.ok) << c.text;
        if (c.ok && f.ok) {
            EXPECT_EQ(f.type, c.type) << c.text;
            EXPECT_EQ(f.value, c.value) << c.text;
        }
    }
}

std::string nested(int depth, const std::string &inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JsonReader, DepthLimit) {
    const std::string a128 = nested(128, ""), a129 = nested(129, ""), a130 = nested(130, "");
    EXPECT_TRUE(json_is_single_document(a128.data(), a128.size()));
    EXPECT_TRUE(json_is_single_document(a129.data(), a129.size()));
    EXPECT_FALSE(json_is_single_document(a130.data(), a130.size()));
    const std::string n128 = nested(128, "1"), n129 = nested(129, "1");
    EXPECT_TRUE(json_is_single_document(n128.data(), n128.size()));
    EXPECT_FALSE(json_is_single_document(n129.data(), n129.size()));
    // The depth counts from the member's value, so a lookup accepts one level more inside.
    const std::string deep = "{\"a\":" + nested(129, "") + ",\"b\":1}";
    EXPECT_EQ(find(deep, "b").ok, 1);
    const std::string too_deep = "{\"a\":" + nested(130, "") + ",\"b\":1}";
    EXPECT_EQ(find(too_deep, "b").ok, 0);
}

TEST(JsonReader, SingleDocument) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"{}", true},          {" {\"a\":[1, 2 ,{}]} \r\n", true},
        {"{\"a\":1,}", false}, {"", false},
        {"  ", false},         {"1 2", false},
        {"[1,]", false},       {"\"x\"", true},
        {"nul", false},        {"{\"a\" 1}", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(json_is_single_document(c.text.data(), c.text.size()), c.ok) << c.text;
    }
}

TEST(JsonReader, TypedGetters) {
    struct IntCase {
        std::string number;
        int ok;
        int32_t want;
    } ints[] = {
        {"12.9", 1, 12},
        {"1e3", 1, 1},
        {"-7", 1, -7},
        {"2147483647", 1, 2147483647},
        {"2147483648", 1, 2147483647},
        {"-2147483649", 1, INT32_MIN},
        {"99999999999999999999999999999999", 1, 2147483647},
        {std::string(63, '9'), 1, 2147483647},
        {std::string(64, '9'), 0, 0},
        {"-", 0, 0},
        {"-x", 0, 0},
    };
    for (const auto &c : ints) {
        const std::string text = "{\"n\":" + c.number + "}";
        int32_t v = 0;
        EXPECT_EQ(json_get_int(text.data(), text.size(), "n", &v), c.ok) << c.number;
        if (c.ok) {
            EXPECT_EQ(v, c.want) << c.number;
        }
    }
    const std::string text = R"({"s":"a\nb\u00e9","b":true,"f":false,"n":null,"z":"a\u0000b"})";
    char buf[16];
    size_t len = 0;
    ASSERT_EQ(json_get_string(text.data(), text.size(), "s", buf, sizeof buf, &len), 1);
    EXPECT_EQ(std::string(buf, len), "a\nb\xc3\xa9");
    EXPECT_EQ(json_get_string(text.data(), text.size(), "s", buf, 5, &len), 0);
    EXPECT_EQ(json_get_string(text.data(), text.size(), "s", buf, 6, &len), 1);
    // A string that would be cut at an embedded zero byte is refused.
    EXPECT_EQ(json_get_string(text.data(), text.size(), "z", buf, sizeof buf, &len), 0);
    int32_t b = 7;
    EXPECT_EQ(json_get_bool(text.data(), text.size(), "b", &b), 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(json_get_bool(text.data(), text.size(), "f", &b), 1);
    EXPECT_EQ(b, 0);
    b = 7;
    EXPECT_EQ(json_get_bool(text.data(), text.size(), "n", &b), 0);
    EXPECT_EQ(b, 7);
    json_span s;
    EXPECT_EQ(json_get_object(text.data(), text.size(), "s", &s), 0);
    EXPECT_EQ(json_get_string_span(text.data(), text.size(), "s", &s), 1);
    EXPECT_EQ(std::string(s.ptr, s.len), R"(a\nb\u00e9)");
}

TEST(JsonReader, Iteration) {
    auto elements = [](const std::string &text) {
        std::vector<int> results;
        size_t cursor = 0;
        json_span v;
        json_type t;
        for (int i = 0; i < 10; i++) {
            const int r = json_next_element(text.data(), text.size(), &cursor, &v, &t);
            results.push_back(r);
            if (r != 1) break;
        }
        return results;
    };
    EXPECT_EQ(elements("[]"), (std::vector<int>{0}));
    EXPECT_EQ(elements("[1,]"), (std::vector<int>{1, -1}));
    EXPECT_EQ(elements("[ 1 , 2 ]"), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(elements("{}"), (std::vector<int>{-1}));
    EXPECT_EQ(elements("[1 2]"), (std::vector<int>{1, -1}));
    EXPECT_EQ(elements("["), (std::vector<int>{-1}));

    const std::string obj = R"({ "a" : "x" , "b":[1,{"c":2}], "d":-3 })";
    size_t cursor = 0;
    json_span k, v;
    json_type t;
    std::string seen;
    while (json_next_member(obj.data(), obj.size(), &cursor, &k, &v, &t) == 1) {
        seen += std::string(k.ptr, k.len) + "=" + std::string(v.ptr, v.len) + ";";
    }
    EXPECT_EQ(seen, R"(a=x;b=[1,{"c":2}];d=-3;)");
    cursor = 0;
    const std::string bad = R"({"a":1,})";
    EXPECT_EQ(json_next_member(bad.data(), bad.size(), &cursor, &k, &v, &t), 1);
    EXPECT_EQ(json_next_member(bad.data(), bad.size(), &cursor, &k, &v, &t), 0);
}

TEST(JsonReader, Unescape) {
    char buf[16];
    struct Case {
        std::string in;
        size_t cap;
        long want_len;
        std::string want;
    } cases[] = {
        {R"(\ud83d\ude00)", 16, 6, "\xed\xa0\xbd\xed\xb8\x80"},
        {R"(\u00e9)", 16, 2, "\xc3\xa9"},
        {R"(\u20AC)", 16, 3, "\xe2\x82\xac"},
        {R"(\x)", 16, -1, ""},
        {R"(a\)", 16, -1, ""},
        {R"(\u12)", 16, -1, ""},
        {R"(\u12g4)", 16, -1, ""},
        {R"(\"\/\\\b\f\n\r\t)", 16, 8, "\"/\\\b\f\n\r\t"},
        {"abc", 4, 3, "abc"},
        {"abc", 3, -1, ""},
        {"", 1, 0, ""},
        {"", 0, -1, ""},
        {R"(a\u0000b)", 16, 3, std::string("a\0b", 3)},
    };
    for (const auto &c : cases) {
        const long n = json_unescape(c.in.data(), c.in.size(), buf, c.cap);
        EXPECT_EQ(n, c.want_len) << c.in;
        if (n >= 0) {
            EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.want) << c.in;
            EXPECT_EQ(buf[n], '\0');
        }
    }
}

TEST(JsonWriter, EscapesAndExactCapacity) {
    char buf[64];
    size_t pos = 0;
    ASSERT_EQ(json_append_string(buf, sizeof buf, &pos, "\x01/\xc3\xa9\"\\\b\t\n\f\r\x1f", 12), 0);
    EXPECT_EQ(std::string(buf, pos), "\"\\u0001/\xc3\xa9\\\"\\\\\\b\\t\\n\\f\\r\\u001f\"");
    // "ab" quoted is 4 bytes: fits a buffer of 5 (one byte stays free), not of 4.
    for (size_t cap : {4u, 5u}) {
        pos = 0;
        EXPECT_EQ(json_append_string(buf, cap, &pos, "ab", -1), cap == 5 ? 0 : -1) << cap;
    }
    // An escape of 6 bytes needs its room plus the closing quote plus the free byte.
    for (size_t cap : {8u, 9u}) {
        pos = 0;
        EXPECT_EQ(json_append_string(buf, cap, &pos, "\x01", 1), cap == 9 ? 0 : -1) << cap;
    }
    pos = 0;
    EXPECT_EQ(json_append_string(buf, 2, &pos, "", 0), -1);
    pos = 0;
    EXPECT_EQ(json_append_string(buf, 3, &pos, "", 0), 0);
    EXPECT_EQ(pos, 2u);
    pos = 60;
    EXPECT_EQ(json_append_raw(buf, 64, &pos, "abcd", 4), -1);
    EXPECT_EQ(pos, 60u);
    EXPECT_EQ(json_append_raw(buf, 64, &pos, "abc", 3), 0);
    EXPECT_EQ(pos, 63u);
    pos = 0;
    EXPECT_EQ(json_append_int(buf, sizeof buf, &pos, -42), 0);
    EXPECT_EQ(json_append_bool(buf, sizeof buf, &pos, 1), 0);
    EXPECT_EQ(std::string(buf, pos), "-42true");
}

TEST(JsonWriter, AChainStopsAtThePieceThatDoesNotFit) {
    char buf[64];
    // Absent optional members are left out; a NULL string is written empty.
    json_writer w = json_writer_at(buf, sizeof buf);
    const long n = w.raw("{\"a\":")
                       .str(nullptr)
                       .opt_str(",\"b\":", "x", 0)
                       .opt_str(",\"c\":", nullptr, 3)
                       .opt_str(",\"d\":", "q\"", 2)
                       .raw(",\"e\":")
                       .num(-7)
                       .raw(",\"f\":")
                       .boolean(0)
                       .raw("}")
                       .done();
    const std::string want = R"({"a":"","d":"q\"","e":-7,"f":false})";
    ASSERT_EQ(n, static_cast<long>(want.size()));
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), want);
    // A piece that does not fit ends the text: a shorter piece after it is not written either.
    w = json_writer_at(buf, 8, 2);
    EXPECT_EQ(w.raw("abcdefgh").raw("z").done(), -1);
    EXPECT_EQ(w.pos, 2u);
}

}  // namespace
