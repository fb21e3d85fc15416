// Page messages, Bounds, argument decoding and event payloads.
#include "browser/args.h"
#include "browser/bounds.h"
#include "browser/events.h"
#include "browser/msg.h"

#include <gtest/gtest.h>

namespace quellmoth::browser {
namespace {

TEST(Msg, ReadableForms) {
    const struct {
        const char *text;
        const char *t;
        const char *i;  // null: absent
    } cases[] = {
        {R"({"t":"nav"})", "nav", nullptr},
        {R"(["nav"])", "nav", nullptr},
        {R"({"t":"nav","i":"x","more":[1,{"a":2}]})", "nav", "x"},
        {R"({"ok":true,"v":{"t":"no"},"t":"r","i":"id1"})", "r", "id1"},
        {R"(["r","id2"])", "r", "id2"},
        {R"(["r",null])", "r", nullptr},
        {R"({"t":"r","i":null})", "r", nullptr},
        {" \t\r\n{\"t\":\"NAV\"} \n", "NAV", nullptr},
        {R"({"\u0074":"nav"})", "nav", nullptr},
    };
    for (const auto &c : cases) {
        auto m = parse_msg(c.text);
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(m->t, c.t) << c.text;
        EXPECT_EQ(m->i.has_value(), c.i != nullptr) << c.text;
        if (c.i) {
            EXPECT_EQ(*m->i, c.i);
        }
    }
}

TEST(Msg, UnreadableForms) {
    const char *cases[] = {
        R"({"t":"r","i":5})",
        R"({"t":"nav","t":"nav"})",
        R"({"t":"r","i":"a","i":"b"})",
        R"([])",
        R"(["r","a","b"])",
        R"({"t":"nav"}x)",
        R"({"i":"a"})",
        R"("nav")",
        "5",
        "null",
        "true",
        R"({"t":5})",
        R"([5])",
        R"(["r",5])",
        R"({"t":{"x":1}})",
        R"([["nav"]])",
        "",
        R"({"t":"nav")",
        R"({"t":"nav"} // c)",
    };
    for (const char *c : cases) EXPECT_FALSE(parse_msg(c)) << c;
}

TEST(Msg, NestingIsCapped) {
    std::string deep = R"({"t":"nav","x":)";
    for (int i = 0; i < 100000; ++i) deep += '[';
    for (int i = 0; i < 100000; ++i) deep += ']';
    deep += '}';
    EXPECT_FALSE(parse_msg(deep));
    std::string shallow = R"({"t":"nav","x":)";
    for (int i = 0; i < kMsgMaxDepth - 1; ++i) shallow += '[';
    for (int i = 0; i < kMsgMaxDepth - 1; ++i) shallow += ']';
    shallow += '}';
    EXPECT_TRUE(parse_msg(shallow));
}

std::string bounds_error(const char *json) {
    std::string error;
    EXPECT_FALSE(visit_bounds(nlohmann::json::parse(json), &error)) << json;
    return error;
}

TEST(Bounds, Forms) {
    const char *same[] = {R"({"x":10,"y":20,"width":300,"height":200})", "[10,20,300,200]",
                          R"({"height":200,"width":3e2,"visible":true,"y":20.0,"x":10})"};
    for (const char *text : same) {
        std::string error;
        auto b = visit_bounds(nlohmann::json::parse(text), &error);
        ASSERT_TRUE(b) << text << error;
        EXPECT_EQ(b->x, 10);
        EXPECT_EQ(b->y, 20);
        EXPECT_EQ(b->width, 300);
        EXPECT_EQ(b->height, 200);
    }
    std::string error;
    auto twice = visit_bounds(
        nlohmann::json::parse(R"({"x":10,"x":50,"y":0,"width":1,"height":1})"), &error);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->x, 50);
}

TEST(Bounds, Errors) {
    EXPECT_EQ(bounds_error(R"({"x":1,"y":2,"width":3})"), "missing field `height`");
    EXPECT_EQ(bounds_error("{}"), "missing field `x`");
    EXPECT_EQ(bounds_error(R"({"X":1,"y":2,"width":3,"height":4})"), "missing field `x`");
    EXPECT_EQ(bounds_error(R"({"x":"10","y":2,"width":3,"height":4})"),
              "invalid type: string \"10\", expected f64");
    EXPECT_EQ(bounds_error(R"({"x":null,"y":2,"width":3,"height":"4"})"),
              "invalid type: string \"4\", expected f64");  // height is read first
    EXPECT_EQ(bounds_error("[10,20,300]"),
              "invalid length 3, expected struct Bounds with 4 elements");
    EXPECT_EQ(bounds_error("[]"), "invalid length 0, expected struct Bounds with 4 elements");
    EXPECT_EQ(bounds_error("[10,20,300,200,0]"),
              "invalid length 5, expected fewer elements in array");
    EXPECT_EQ(bounds_error(R"([10,"a"])"), "invalid type: string \"a\", expected f64");
    EXPECT_EQ(bounds_error("null"), "invalid type: null, expected struct Bounds");
    EXPECT_EQ(bounds_error("true"), "invalid type: boolean `true`, expected struct Bounds");
    EXPECT_EQ(bounds_error("5"), "invalid type: integer `5`, expected struct Bounds");
    EXPECT_EQ(bounds_error("\"s\""), "invalid type: string \"s\", expected struct Bounds");
}

TEST(Bounds, AppliedRect) {
    const struct {
        double in, out;
    } sizes[] = {{0, 1}, {-50, 1}, {0.5, 1}, {1, 1}, {1.5, 1.5}, {300, 300}};
    for (const auto &s : sizes) {
        Bounds r = applied_rect(Bounds{-100, -0.5, s.in, s.in});
        EXPECT_EQ(r.width, s.out);
        EXPECT_EQ(r.height, s.out);
        EXPECT_EQ(r.x, -100);
        EXPECT_EQ(r.y, -0.5);
    }
}

std::string arg_error_of(const char *command, const char *json,
                         const std::function<bool(ArgReader &)> &read) {
    ArgReader r(command, nlohmann::json::parse(json));
    EXPECT_FALSE(read(r)) << json;
    return r.error();
}

TEST(Args, RefusedValues) {
    auto nav = [](ArgReader &r) {
        std::string id, url;
        uint64_t n;
        return r.text("id", &id) && r.text("url", &url) && r.u64("nav", &n);
    };
    for (const char *bad : {"5.0", "1e3", "-1", "18446744073709551616", "\"1\"", "null"}) {
        std::string json = std::string(R"({"id":"a","url":"http://x","nav":)") + bad + "}";
        EXPECT_EQ(arg_error_of("browser_navigate", json.c_str(), nav)
                      .rfind("invalid args `nav` for command `browser_navigate`: ", 0),
                  0u)
            << bad;
    }
    EXPECT_EQ(arg_error_of("browser_navigate", R"({"id":"a","url":"http://x"})", nav),
              "invalid args `nav` for command `browser_navigate`: command browser_navigate "
              "missing required key nav");
    EXPECT_EQ(arg_error_of("browser_reload", "{}",
                           [](ArgReader &r) {
                               std::string id;
                               return r.text("id", &id);
                           }),
              "invalid args `id` for command `browser_reload`: command browser_reload missing "
              "required key id");
    // The first failing key is the one reported.
    EXPECT_EQ(arg_error_of("browser_place", R"({"id":5,"bounds":7})",
                           [](ArgReader &r) {
                               std::string id;
                               Bounds b;
                               return r.text("id", &id) && r.bounds("bounds", &b);
                           })
                  .rfind("invalid args `id`", 0),
              0u);
    auto delta = [](ArgReader &r) {
        int32_t d;
        return r.i32("delta", &d);
    };
    for (const char *bad : {"2147483648", "-2147483649", "1.5"})
        EXPECT_NE(arg_error_of("browser_history", (std::string("{\"delta\":") + bad + "}").c_str(),
                               delta),
                  "")
            << bad;
    auto quality = [](ArgReader &r) {
        std::optional<uint8_t> q;
        return r.optional_u8("quality", &q);
    };
    EXPECT_EQ(arg_error_of("browser_snapshot", R"({"quality":256})", quality),
              "invalid args `quality` for command `browser_snapshot`: invalid value: integer "
              "`256`, expected u8");
    for (const char *bad : {"-1", "1.5", "\"80\""})
        EXPECT_NE(arg_error_of("browser_snapshot",
                               (std::string("{\"quality\":") + bad + "}").c_str(), quality),
                  "");
}

TEST(Args, AcceptedValues) {
    ArgReader r("browser_navigate",
                nlohmann::json::parse(R"({"nav":18446744073709551615,"d":-2147483648,"q":255,
                                          "p":null,"b":[0,0,1,1]})"));
    uint64_t nav;
    int32_t d;
    std::optional<uint8_t> q, none;
    std::optional<std::string> p;
    Bounds b;
    ASSERT_TRUE(r.u64("nav", &nav) && r.i32("d", &d) && r.optional_u8("q", &q) &&
                r.optional_u8("absent", &none) && r.optional_text("p", &p) && r.bounds("b", &b));
    EXPECT_EQ(nav, UINT64_MAX);
    EXPECT_EQ(d, INT32_MIN);
    EXPECT_EQ(*q, 255);
    EXPECT_FALSE(none);
    EXPECT_FALSE(p);
}

TEST(Events, KeyOrder) {
    EXPECT_EQ(load_event("t7:tab2:3", true, 4, "https://x/").dump(),
              R"({"done":true,"id":"t7:tab2:3","kind":"load","nav":4,"url":"https://x/"})");
    EXPECT_EQ(load_event("a", false, UINT64_MAX, "u").dump(),
              R"({"done":false,"id":"a","kind":"load","nav":18446744073709551615,"url":"u"})");
    EXPECT_EQ(title_event("a", "T", "u").dump(),
              R"({"id":"a","kind":"title","title":"T","url":"u"})");
    EXPECT_EQ(url_event("a", "u").dump(), R"({"id":"a","kind":"url","url":"u"})");
    EXPECT_EQ(new_tab_event("a", "u").dump(), R"({"id":"a","kind":"newTab","url":"u"})");
    EXPECT_EQ(download_event("u", std::nullopt, false).dump(),
              R"({"kind":"download","path":null,"state":"failed","url":"u"})");
    EXPECT_EQ(download_event("u", std::string("/d/f\xff.txt"), true).dump(),
              "{\"kind\":\"download\",\"path\":\"/d/"
              "f\xEF\xBF\xBD.txt\",\"state\":\"done\",\"url\":\"u\"}");
}

// A document's response: a header sent twice keeps both values, a name or value that is not
// UTF-8 still makes a payload.
TEST(Events, DocumentResponse) {
    DocumentResponse r;
    r.method = "POST";
    r.status = 404;
    r.status_text = "Not Found";
    r.mime_type = "text/html";
    r.headers = {{"Set-Cookie", "a=1"}, {"X-B", "\xff"}, {"Set-Cookie", "b=2"}};
    EXPECT_EQ(load_event("a", true, 1, "https://x/", r).dump(),
              "{\"done\":true,\"id\":\"a\",\"kind\":\"load\",\"nav\":1,\"response\":{\"headers\":{"
              "\"Set-Cookie\":\"a=1\\nb=2\",\"X-B\":\"\xEF\xBF\xBD\"},\"method\":\"POST\","
              "\"mimeType\":\"text/html\",\"status\":404,\"statusText\":\"Not Found\"},"
              "\"url\":\"https://x/\"}");
}

}  // namespace
}  // namespace quellmoth::browser
