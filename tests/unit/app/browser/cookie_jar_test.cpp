// The cookie requests an agent's CDP client can make: what reaches the panes' store, and what is
// refused before it.
#include "browser/cookie_jar.h"

#include <gtest/gtest.h>

namespace quellmoth::browser {
namespace {

using Json = nlohmann::json;

Json set_of(Json cookie) {
    return {{"op", "set"}, {"cookies", Json::array({std::move(cookie)})}};
}

TEST(CookieRequests, WhatIsStored) {
    struct Case {
        Json cookie;
        std::string domain, path;
        double expires;
    };
    const Case cases[] = {
        // A url alone: the host only, the directory of its path.
        {{{"name", "a"}, {"value", "1"}, {"url", "http://Example.com:8080/forms/sent"}},
         "example.com",
         "/forms",
         -1},
        {{{"name", "a"}, {"url", "https://example.com"}}, "example.com", "/", -1},
        // A domain: that domain and every host below it.
        {{{"name", "a"}, {"domain", "example.com"}, {"path", "/x"}, {"expires", 1900000000.5}},
         ".example.com",
         "/x",
         1900000000.5},
        {{{"name", "a"}, {"domain", ".b.example.com"}, {"url", "http://a.b.example.com/p/q"}},
         ".b.example.com",
         "/p",
         -1},
        // The protocol's -1 (and anything not in the future of the epoch) is the session's.
        {{{"name", "a"}, {"url", "http://h/"}, {"expires", -1}}, "h", "/", -1},
        {{{"name", "a"}, {"domain", "127.0.0.1"}}, "127.0.0.1", "/", -1},
        {{{"name", "a"}, {"url", "http://[::1]:8080/x"}}, "::1", "/", -1},
    };
    for (const Case &c : cases) {
        auto req = read_cookie_request(set_of(c.cookie));
        ASSERT_TRUE(req) << c.cookie.dump() << ": " << req.error();
        ASSERT_EQ(req->cookies.size(), 1u);
        EXPECT_EQ(req->cookies[0].domain, c.domain) << c.cookie.dump();
        EXPECT_EQ(req->cookies[0].path, c.path) << c.cookie.dump();
        EXPECT_EQ(req->cookies[0].expires, c.expires) << c.cookie.dump();
    }
    auto flags = read_cookie_request(set_of({{"name", "s"},
                                             {"value", "v w"},
                                             {"url", "https://h/"},
                                             {"httpOnly", true},
                                             {"secure", true},
                                             {"sameSite", "Strict"}}));
    ASSERT_TRUE(flags);
    EXPECT_TRUE(flags->cookies[0].http_only);
    EXPECT_TRUE(flags->cookies[0].secure);
    EXPECT_EQ(flags->cookies[0].same_site, "Strict");
    EXPECT_EQ(flags->cookies[0].value, "v w");
}

TEST(CookieRequests, Refused) {
    const std::string long_text(4097, 'x');
    const Json cookies[] = {
        {{"value", "1"}, {"url", "http://h/"}},   // no name
        {{"name", ""}, {"url", "http://h/"}},     // empty name
        {{"name", "a=b"}, {"url", "http://h/"}},  // '=' in the name
        {{"name", "a"}, {"value", "1; Domain=evil.example"}, {"url", "http://h/"}},
        {{"name", "a"}, {"value", "1\r\nSet-Cookie: b=2"}, {"url", "http://h/"}},
        {{"name", "a"}, {"value", long_text}, {"url", "http://h/"}},
        {{"name", "a"}},                                 // nowhere
        {{"name", "a"}, {"url", "file:///etc/passwd"}},  // not the web
        {{"name", "a"}, {"url", "quellmoth://app/"}},
        {{"name", "a"}, {"domain", "exa mple.com"}},
        {{"name", "a"}, {"domain", "."}},
        {{"name", "a"}, {"domain", "other.example"}, {"url", "http://h.example/"}},
        {{"name", "a"}, {"url", "http://h/"}, {"path", "relative"}},
        {{"name", "a"}, {"url", "http://h/"}, {"path", "/a;b"}},
        {{"name", "a"}, {"url", "http://h/"}, {"sameSite", "lax"}},
        {{"name", "a"}, {"url", "http://h/"}, {"expires", "tomorrow"}},
        {{"name", "a"}, {"url", "http://h/"}, {"secure", "yes"}},
        {{"name", 5}, {"url", "http://h/"}},
        "a=b",
    };
    for (const Json &c : cookies) {
        auto req = read_cookie_request(set_of(c));
        ASSERT_FALSE(req) << c.dump();
        EXPECT_EQ(req.error().rfind("invalid args `cookies` for command `browser_cookies`: ", 0),
                  0u)
            << req.error();
    }
    EXPECT_FALSE(read_cookie_request({{"op", "set"}}));
    EXPECT_TRUE(read_cookie_request({{"op", "set"}, {"cookies", Json::array()}}));
    EXPECT_FALSE(read_cookie_request({{"op", "wipe"}}));
    EXPECT_FALSE(read_cookie_request({{"op", "get"}, {"urls", {"javascript:alert(1)"}}}));
    EXPECT_FALSE(read_cookie_request({{"op", "get"}, {"urls", "http://h/"}}));
    EXPECT_FALSE(read_cookie_request({{"op", "get"}, {"urls", Json::array({1})}}));
    EXPECT_FALSE(read_cookie_request({{"op", "get"}, {"urls", Json(101, "http://h/")}}));
    EXPECT_FALSE(read_cookie_request(
        {{"op", "set"}, {"cookies", Json(1001, {{"name", "a"}, {"url", "http://h/"}})}}));
    // A delete names where: a name alone would reach every site.
    EXPECT_FALSE(read_cookie_request({{"op", "delete"}, {"name", "a"}}));
    EXPECT_FALSE(read_cookie_request({{"op", "delete"}, {"url", "http://h/"}}));
}

TEST(CookieRequests, DeleteMatches) {
    auto req =
        read_cookie_request({{"op", "delete"}, {"name", "a"}, {"url", "http://x.h.example/"}});
    ASSERT_TRUE(req) << req.error();
    const CookieFilter &f = req->filter;
    auto cookie = [](std::string name, std::string domain, std::string path = "/") {
        Cookie c;
        c.name = std::move(name);
        c.domain = std::move(domain);
        c.path = std::move(path);
        return c;
    };
    EXPECT_TRUE(cookie_matches(cookie("a", "x.h.example"), f));
    EXPECT_TRUE(cookie_matches(cookie("a", ".h.example", "/deep"), f));
    EXPECT_FALSE(cookie_matches(cookie("a", "h.example"), f));  // host-only of the parent
    EXPECT_FALSE(cookie_matches(cookie("a", ".other.example"), f));
    EXPECT_FALSE(cookie_matches(cookie("a", ".xh.example"), f));
    EXPECT_FALSE(cookie_matches(cookie("b", "x.h.example"), f));

    auto by_domain = read_cookie_request(
        {{"op", "delete"}, {"name", "a"}, {"domain", ".H.example"}, {"path", "/p"}});
    ASSERT_TRUE(by_domain);
    EXPECT_TRUE(cookie_matches(cookie("a", ".h.example", "/p"), by_domain->filter));
    EXPECT_TRUE(cookie_matches(cookie("a", "h.example", "/p"), by_domain->filter));
    EXPECT_FALSE(cookie_matches(cookie("a", ".h.example", "/"), by_domain->filter));
    EXPECT_FALSE(cookie_matches(cookie("a", "x.h.example", "/p"), by_domain->filter));
}

}  // namespace
}  // namespace quellmoth::browser
