// The cookies of the panes' own store, as the browser_cookies command reads and writes them:
// the request, checked before anything reaches the store, and the cookies in their JSON form.
//
// Everything here comes from an agent's CDP request: names, values, domains and paths that would
// break a Cookie header or reach past the address they name are refused, never stored.
#pragma once

#include "platform/result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quellmoth::browser {

struct Cookie {
    std::string name;
    std::string value;
    std::string domain;  // a leading '.' makes it a domain cookie, else the host alone
    std::string path = "/";
    double expires = -1;  // seconds since the epoch; -1 for a cookie of the session
    bool http_only = false;
    bool secure = false;
    std::string same_site;  // "Strict", "Lax", "None", or empty for the store's default
};

// Which cookies a delete removes: those of that name, further narrowed by each part given.
struct CookieFilter {
    std::string name;
    std::optional<std::string> host;    // the cookie would be sent to this host
    std::optional<std::string> domain;  // compared without a leading '.'
    std::optional<std::string> path;
};

enum class CookieOp { get, set, remove };

struct CookieRequest {
    CookieOp op = CookieOp::get;
    std::vector<std::string> urls;  // get: empty for every cookie of the store
    std::vector<Cookie> cookies;    // set
    CookieFilter filter;            // remove
};

// The store's answer: the cookies asked for (get), or the store's error text.
struct CookieOutcome {
    bool ok = false;
    std::string error;
    std::vector<Cookie> cookies;
};

inline constexpr size_t kMaxCookieUrls = 100;
inline constexpr size_t kMaxCookiesPerCall = 1000;
inline constexpr size_t kMaxCookieText = 4096;

// Reads the request from the command's arguments (after `id`): `op` "get" with optional
// `urls`, "set" with `cookies`, "delete" with `name` and optional `url`, `domain`, `path`.
// The error is the command's argument error, naming the key and what is wrong with it.
platform::Result<CookieRequest> read_cookie_request(const nlohmann::json &args);

nlohmann::json cookie_json(const Cookie &c);

// The default path of a cookie set for url: the directory of its path.
std::string default_cookie_path(const std::string &url_path);

// Whether a cookie of domain (with or without its leading '.') is sent to host.
bool cookie_domain_matches(const std::string &cookie_domain, const std::string &host);

bool cookie_matches(const Cookie &c, const CookieFilter &f);

}  // namespace quellmoth::browser
