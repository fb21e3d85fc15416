#include "browser/events.h"

#include <glib.h>

namespace quellmoth::browser {

namespace {

using ordered = nlohmann::json;

// Outside text (a file name) may not be UTF-8; the payload must be.
std::string valid_utf8(const std::string &s) {
    gchar *valid = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

}  // namespace

nlohmann::json load_event(const std::string &id, bool done, uint64_t nav, const std::string &url,
                          const std::optional<DocumentResponse> &response) {
    ordered p;
    p["done"] = done;
    p["id"] = id;
    p["kind"] = "load";
    p["nav"] = nav;
    if (response) {
        ordered headers = ordered::object();
        for (const auto &[name, value] : response->headers) {
            const std::string key = valid_utf8(name);
            auto it = headers.find(key);
            if (it == headers.end()) {
                headers[key] = valid_utf8(value);
            } else {
                *it = it->get<std::string>() + "\n" + valid_utf8(value);
            }
        }
        ordered r;
        r["headers"] = std::move(headers);
        r["method"] = response->method;
        r["mimeType"] = valid_utf8(response->mime_type);
        r["status"] = response->status;
        r["statusText"] = response->status_text;
        p["response"] = std::move(r);
    }
    p["url"] = url;
    return p;
}

nlohmann::json title_event(const std::string &id, const std::string &title,
                           const std::string &url) {
    ordered p;
    p["id"] = id;
    p["kind"] = "title";
    p["title"] = title;
    p["url"] = url;
    return p;
}

nlohmann::json url_event(const std::string &id, const std::string &url) {
    ordered p;
    p["id"] = id;
    p["kind"] = "url";
    p["url"] = url;
    return p;
}

nlohmann::json new_tab_event(const std::string &id, const std::string &url) {
    ordered p;
    p["id"] = id;
    p["kind"] = "newTab";
    p["url"] = url;
    return p;
}

nlohmann::json download_event(const std::string &url, const std::optional<std::string> &path,
                              bool success) {
    ordered p;
    p["kind"] = "download";
    p["path"] = path ? ordered(valid_utf8(*path)) : ordered(nullptr);
    p["state"] = success ? "done" : "failed";
    p["url"] = url;
    return p;
}

}  // namespace quellmoth::browser
