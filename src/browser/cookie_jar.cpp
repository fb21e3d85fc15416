#include "browser/cookie_jar.h"

#include "base/url_scheme.h"
#include "platform/ipc.h"

#include <glib.h>

#include <cmath>

namespace quellmoth::browser {

namespace {

using Json = nlohmann::json;

constexpr const char *kCommand = "browser_cookies";
constexpr size_t kMaxUrl = 8192;
constexpr size_t kMaxDomain = 253;
constexpr size_t kMaxPath = 1024;

struct Reader {
    platform::Invocation inv;
    std::string error;

    bool fail(const char *key, const std::string &why) {
        if (error.empty()) error = platform::arg_error(inv, key, why);
        return false;
    }
};

bool has_control(const std::string &s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// A name or value that a Cookie header could not carry as one pair.
std::optional<std::string> bad_pair_text(const std::string &s, bool is_name) {
    if (s.size() > kMaxCookieText) return "longer than 4096 bytes";
    if (has_control(s)) return "holds a control character";
    if (s.find(';') != std::string::npos) return "holds a ';'";
    if (is_name && s.empty()) return "is empty";
    if (is_name && s.find('=') != std::string::npos) return "holds a '='";
    if (is_name && (s.front() == ' ' || s.back() == ' ')) return "begins or ends with a blank";
    return std::nullopt;
}

bool valid_domain(const std::string &d) {
    if (d.empty() || d.size() > kMaxDomain) return false;
    const size_t from = d.front() == '.' ? 1 : 0;
    if (from == d.size()) return false;
    for (size_t i = from; i < d.size(); ++i) {
        const char c = d[i];
        if (!(g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_')) return false;
    }
    return true;
}

bool is_ipv4(const std::string &d) {
    return d.find_first_not_of("0123456789.") == std::string::npos;
}

bool valid_path(const std::string &p) {
    return !p.empty() && p.front() == '/' && p.size() <= kMaxPath && !has_control(p) &&
           p.find(';') == std::string::npos;
}

struct HttpUrl {
    std::string host;
    std::string path;
    bool https = false;
};

// An http(s) address with a host; anything else is no address a pane's page could be at.
std::optional<HttpUrl> parse_http_url(const std::string &text) {
    if (text.size() > kMaxUrl || !is_http_url(text) || has_control(text)) return std::nullopt;
    GUri *uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return std::nullopt;
    HttpUrl out;
    const char *host = g_uri_get_host(uri);
    out.host = host ? host : "";
    out.path = g_uri_get_path(uri);
    out.https = url_scheme(text) == "https";
    g_uri_unref(uri);
    if (out.host.empty() || !(valid_domain(out.host) || g_hostname_is_ip_address(out.host.c_str())))
        return std::nullopt;
    for (char &c : out.host) c = g_ascii_tolower(c);
    return out;
}

const Json *member(const Json &o, const char *key) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return nullptr;
    return &*it;
}

bool optional_text(Reader &r, const Json &o, const char *key, const char *arg,
                   std::optional<std::string> *out) {
    const Json *v = member(o, key);
    if (!v) return true;
    if (!v->is_string()) return r.fail(arg, std::string("`") + key + "` must be a string");
    *out = v->get<std::string>();
    return true;
}

bool optional_bool(Reader &r, const Json &o, const char *key, bool *out) {
    const Json *v = member(o, key);
    if (!v) return true;
    if (!v->is_boolean()) return r.fail("cookies", std::string("`") + key + "` must be a boolean");
    *out = v->get<bool>();
    return true;
}

bool read_cookie(Reader &r, const Json &o, Cookie *c) {
    if (!o.is_object()) return r.fail("cookies", "each cookie must be an object");
    std::optional<std::string> name, value, url, domain, path, same_site;
    if (!(optional_text(r, o, "name", "cookies", &name) &&
          optional_text(r, o, "value", "cookies", &value) &&
          optional_text(r, o, "url", "cookies", &url) &&
          optional_text(r, o, "domain", "cookies", &domain) &&
          optional_text(r, o, "path", "cookies", &path) &&
          optional_text(r, o, "sameSite", "cookies", &same_site) &&
          optional_bool(r, o, "httpOnly", &c->http_only) &&
          optional_bool(r, o, "secure", &c->secure)))
        return false;
    if (!name) return r.fail("cookies", "a cookie needs a `name`");
    c->name = *name;
    c->value = value.value_or("");
    if (auto why = bad_pair_text(c->name, true)) return r.fail("cookies", "the name " + *why);
    if (auto why = bad_pair_text(c->value, false))
        return r.fail("cookies", "the value of " + c->name + " " + *why);

    std::optional<HttpUrl> at;
    if (url) {
        at = parse_http_url(*url);
        if (!at) return r.fail("cookies", "the url of " + c->name + " is not an http(s) address");
    }
    if (domain && !domain->empty()) {
        if (!valid_domain(*domain))
            return r.fail("cookies", "the domain of " + c->name + " is not a host name");
        // A domain given is the domain and every host below it, as browsers store it; an IP
        // address has nothing below it.
        c->domain = domain->front() == '.' || is_ipv4(*domain) ? *domain : "." + *domain;
        for (char &ch : c->domain) ch = g_ascii_tolower(ch);
        if (at && !cookie_domain_matches(c->domain, at->host))
            return r.fail("cookies", "the domain of " + c->name + " does not cover its url");
    } else if (at) {
        c->domain = at->host;
    } else {
        return r.fail("cookies", "the cookie " + c->name + " needs a `url` or a `domain`");
    }
    if (path && !path->empty()) {
        if (!valid_path(*path))
            return r.fail("cookies", "the path of " + c->name + " must begin with '/'");
        c->path = *path;
    } else {
        c->path = at ? default_cookie_path(at->path) : "/";
    }
    if (same_site) {
        if (*same_site != "Strict" && *same_site != "Lax" && *same_site != "None")
            return r.fail("cookies", "`sameSite` must be Strict, Lax or None");
        c->same_site = *same_site;
    }
    if (const Json *e = member(o, "expires")) {
        if (!e->is_number() || !std::isfinite(e->get<double>()))
            return r.fail("cookies", "`expires` must be a number of seconds");
        c->expires = e->get<double>() <= 0 ? -1 : e->get<double>();
    }
    return true;
}

bool read_urls(Reader &r, const Json &args, std::vector<std::string> *out) {
    const Json *v = member(args, "urls");
    if (!v) return true;
    if (!v->is_array()) return r.fail("urls", "expected a list of addresses");
    if (v->size() > kMaxCookieUrls) return r.fail("urls", "more than 100 addresses");
    for (const Json &u : *v) {
        if (!u.is_string() || !parse_http_url(u.get<std::string>()))
            return r.fail("urls", "each address must be an http(s) address");
        out->push_back(u.get<std::string>());
    }
    return true;
}

bool read_cookies(Reader &r, const Json &args, std::vector<Cookie> *out) {
    const Json *v = member(args, "cookies");
    if (!v) return r.fail("cookies", "missing");
    if (!v->is_array()) return r.fail("cookies", "expected a list of cookies");
    if (v->size() > kMaxCookiesPerCall) return r.fail("cookies", "more than 1000 cookies");
    for (const Json &o : *v) {
        Cookie c;
        if (!read_cookie(r, o, &c)) return false;
        out->push_back(std::move(c));
    }
    return true;
}

bool read_filter(Reader &r, const Json &args, CookieFilter *f) {
    std::optional<std::string> name, url, domain, path;
    if (!(optional_text(r, args, "name", "name", &name) &&
          optional_text(r, args, "url", "url", &url) &&
          optional_text(r, args, "domain", "domain", &domain) &&
          optional_text(r, args, "path", "path", &path)))
        return false;
    if (!name || name->empty()) return r.fail("name", "the name of the cookies to delete");
    f->name = *name;
    if (url) {
        auto at = parse_http_url(*url);
        if (!at) return r.fail("url", "not an http(s) address");
        f->host = at->host;
    }
    if (domain && !domain->empty()) {
        if (!valid_domain(*domain)) return r.fail("domain", "not a host name");
        std::string d = domain->front() == '.' ? domain->substr(1) : *domain;
        for (char &ch : d) ch = g_ascii_tolower(ch);
        f->domain = d;
    }
    if (path && !path->empty()) {
        if (!valid_path(*path)) return r.fail("path", "must begin with '/'");
        f->path = *path;
    }
    // Nothing but a name would delete that name everywhere: a client names where.
    if (!f->host && !f->domain) return r.fail("url", "a `url` or a `domain` is needed");
    return true;
}

}  // namespace

platform::Result<CookieRequest> read_cookie_request(const nlohmann::json &args) {
    Reader r;
    r.inv.name = kCommand;
    r.inv.args = args;
    CookieRequest req;
    const Json *op = args.is_object() ? member(args, "op") : nullptr;
    const std::string name = op && op->is_string() ? op->get<std::string>() : "";
    bool read = false;
    if (name == "get") {
        req.op = CookieOp::get;
        read = read_urls(r, args, &req.urls);
    } else if (name == "set") {
        req.op = CookieOp::set;
        read = read_cookies(r, args, &req.cookies);
    } else if (name == "delete") {
        req.op = CookieOp::remove;
        read = read_filter(r, args, &req.filter);
    } else {
        r.fail("op", "expected get, set or delete");
    }
    if (!read) return platform::Result<CookieRequest>::err(r.error);
    return req;
}

nlohmann::json cookie_json(const Cookie &c) {
    Json j;
    j["domain"] = c.domain;
    j["expires"] = c.expires;
    j["httpOnly"] = c.http_only;
    j["name"] = c.name;
    j["path"] = c.path;
    j["secure"] = c.secure;
    if (!c.same_site.empty()) j["sameSite"] = c.same_site;
    j["value"] = c.value;
    return j;
}

std::string default_cookie_path(const std::string &url_path) {
    if (url_path.empty() || url_path.front() != '/') return "/";
    const size_t last = url_path.rfind('/');
    return last == 0 ? "/" : url_path.substr(0, last);
}

bool cookie_domain_matches(const std::string &cookie_domain, const std::string &host) {
    if (cookie_domain.empty()) return false;
    const bool dotted = cookie_domain.front() == '.';
    const std::string bare = dotted ? cookie_domain.substr(1) : cookie_domain;
    if (g_ascii_strcasecmp(bare.c_str(), host.c_str()) == 0) return true;
    if (!dotted || host.size() <= bare.size()) return false;
    const std::string tail = host.substr(host.size() - bare.size());
    return host[host.size() - bare.size() - 1] == '.' &&
           g_ascii_strcasecmp(tail.c_str(), bare.c_str()) == 0;
}

bool cookie_matches(const Cookie &c, const CookieFilter &f) {
    if (c.name != f.name) return false;
    if (f.host && !cookie_domain_matches(c.domain, *f.host)) return false;
    if (f.domain) {
        const std::string bare =
            !c.domain.empty() && c.domain.front() == '.' ? c.domain.substr(1) : c.domain;
        if (g_ascii_strcasecmp(bare.c_str(), f.domain->c_str()) != 0) return false;
    }
    return !f.path || c.path == *f.path;
}

}  // namespace quellmoth::browser
