#include "browser/webkit_cookies.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>

namespace quellmoth::browser {

namespace {

Cookie from_soup(SoupCookie *sc) {
    Cookie c;
    c.name = soup_cookie_get_name(sc);
    c.value = soup_cookie_get_value(sc);
    c.domain = soup_cookie_get_domain(sc);
    c.path = soup_cookie_get_path(sc);
    if (GDateTime *expires = soup_cookie_get_expires(sc))
        c.expires = static_cast<double>(g_date_time_to_unix(expires));
    c.http_only = soup_cookie_get_http_only(sc);
    c.secure = soup_cookie_get_secure(sc);
    switch (soup_cookie_get_same_site_policy(sc)) {
        case SOUP_SAME_SITE_POLICY_STRICT:
            c.same_site = "Strict";
            break;
        case SOUP_SAME_SITE_POLICY_LAX:
            c.same_site = "Lax";
            break;
        case SOUP_SAME_SITE_POLICY_NONE:
            c.same_site = "None";
            break;
    }
    return c;
}

SoupCookie *to_soup(const Cookie &c) {
    SoupCookie *sc =
        soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(), c.path.c_str(), -1);
    if (c.expires > 0) {
        GDateTime *at = g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(c.expires)));
        if (at) {
            soup_cookie_set_expires(sc, at);
            g_date_time_unref(at);
        }
    }
    soup_cookie_set_http_only(sc, c.http_only);
    soup_cookie_set_secure(sc, c.secure);
    if (c.same_site == "Strict") soup_cookie_set_same_site_policy(sc, SOUP_SAME_SITE_POLICY_STRICT);
    if (c.same_site == "Lax") soup_cookie_set_same_site_policy(sc, SOUP_SAME_SITE_POLICY_LAX);
    if (c.same_site == "None") soup_cookie_set_same_site_policy(sc, SOUP_SAME_SITE_POLICY_NONE);
    return sc;
}

std::vector<Cookie> take_list(GList *list) {
    std::vector<Cookie> out;
    for (GList *l = list; l; l = l->next)
        out.push_back(from_soup(static_cast<SoupCookie *>(l->data)));
    g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    return out;
}

std::string error_text(GError *error) {
    std::string text = error && error->message ? error->message : "the cookie store failed";
    if (error) g_error_free(error);
    return text;
}

// One run of calls on the store. It holds the manager while it runs; its outcome goes out once,
// at its end or at its first failure.
struct Run {
    WebKitCookieManager *manager;
    Sender<CookieOutcome> reply;
    std::vector<std::string> urls;
    std::vector<Cookie> pending;  // cookies still to write, or to delete
    size_t next = 0;
    std::vector<Cookie> found;
    std::set<std::tuple<std::string, std::string, std::string>> seen;

    Run(WebKitCookieManager *m, Sender<CookieOutcome> r)
        : manager(WEBKIT_COOKIE_MANAGER(g_object_ref(m))), reply(std::move(r)) {}
    ~Run() { g_object_unref(manager); }

    void keep(std::vector<Cookie> cookies) {
        for (Cookie &c : cookies)
            if (seen.emplace(c.name, c.domain, c.path).second) found.push_back(std::move(c));
    }
};

void finish(Run *run) {
    run->reply.send(CookieOutcome{true, "", std::move(run->found)});
    delete run;
}

void fail(Run *run, std::string error) {
    run->reply.send(CookieOutcome{false, std::move(error), {}});
    delete run;
}

void read_next(Run *run);

void on_read(GObject *source, GAsyncResult *result, gpointer data) {
    auto *run = static_cast<Run *>(data);
    GError *error = nullptr;
    GList *list = run->urls.empty() ? webkit_cookie_manager_get_all_cookies_finish(
                                          WEBKIT_COOKIE_MANAGER(source), result, &error)
                                    : webkit_cookie_manager_get_cookies_finish(
                                          WEBKIT_COOKIE_MANAGER(source), result, &error);
    if (error) return fail(run, error_text(error));
    run->keep(take_list(list));
    read_next(run);
}

void read_next(Run *run) {
    if (run->urls.empty()) {
        if (run->next++ == 0)
            return webkit_cookie_manager_get_all_cookies(run->manager, nullptr, on_read, run);
        return finish(run);
    }
    if (run->next == run->urls.size()) return finish(run);
    const std::string &url = run->urls[run->next++];
    webkit_cookie_manager_get_cookies(run->manager, url.c_str(), nullptr, on_read, run);
}

void write_next(Run *run);

void on_written(GObject *source, GAsyncResult *result, gpointer data) {
    auto *run = static_cast<Run *>(data);
    GError *error = nullptr;
    if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error))
        return fail(run, error_text(error));
    write_next(run);
}

void write_next(Run *run) {
    if (run->next == run->pending.size()) return finish(run);
    SoupCookie *sc = to_soup(run->pending[run->next++]);
    webkit_cookie_manager_add_cookie(run->manager, sc, nullptr, on_written, run);
    soup_cookie_free(sc);
}

void delete_next(Run *run);

void on_deleted(GObject *source, GAsyncResult *result, gpointer data) {
    auto *run = static_cast<Run *>(data);
    GError *error = nullptr;
    if (!webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error))
        return fail(run, error_text(error));
    delete_next(run);
}

void delete_next(Run *run) {
    if (run->next == run->pending.size()) return finish(run);
    SoupCookie *sc = to_soup(run->pending[run->next++]);
    webkit_cookie_manager_delete_cookie(run->manager, sc, nullptr, on_deleted, run);
    soup_cookie_free(sc);
}

struct Removal {
    Run *run;
    CookieFilter filter;
};

void on_listed_for_removal(GObject *source, GAsyncResult *result, gpointer data) {
    std::unique_ptr<Removal> removal(static_cast<Removal *>(data));
    Run *run = removal->run;
    GError *error = nullptr;
    GList *list =
        webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
    if (error) return fail(run, error_text(error));
    for (Cookie &c : take_list(list))
        if (cookie_matches(c, removal->filter)) run->pending.push_back(std::move(c));
    delete_next(run);
}

}  // namespace

void read_cookies(WebKitCookieManager *manager, const std::vector<std::string> &urls,
                  Sender<CookieOutcome> reply) {
    auto *run = new Run(manager, std::move(reply));
    run->urls = urls;
    read_next(run);
}

void write_cookies(WebKitCookieManager *manager, const std::vector<Cookie> &cookies,
                   Sender<CookieOutcome> reply) {
    auto *run = new Run(manager, std::move(reply));
    run->pending = cookies;
    write_next(run);
}

void remove_cookies(WebKitCookieManager *manager, const CookieFilter &filter,
                    Sender<CookieOutcome> reply) {
    auto *run = new Run(manager, std::move(reply));
    webkit_cookie_manager_get_all_cookies(manager, nullptr, on_listed_for_removal,
                                          new Removal{run, filter});
}

}  // namespace quellmoth::browser
