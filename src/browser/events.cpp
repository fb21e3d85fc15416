#include "browser/events.h"

#include <nlohmann/json.hpp>

namespace quellmoth::browser {

namespace {

using ordered = nlohmann::ordered_json;

std::string text(const ordered &payload) {
    return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string load_event(const std::string &id, bool done, uint64_t nav, const std::string &url) {
    ordered p;
    p["done"] = done;
    p["id"] = id;
    p["kind"] = "load";
    p["nav"] = nav;
    p["url"] = url;
    return text(p);
}

std::string title_event(const std::string &id, const std::string &title, const std::string &url) {
    ordered p;
    p["id"] = id;
    p["kind"] = "title";
    p["title"] = title;
    p["url"] = url;
    return text(p);
}

std::string url_event(const std::string &id, const std::string &url) {
    ordered p;
    p["id"] = id;
    p["kind"] = "url";
    p["url"] = url;
    return text(p);
}

std::string new_tab_event(const std::string &id, const std::string &url) {
    ordered p;
    p["id"] = id;
    p["kind"] = "newTab";
    p["url"] = url;
    return text(p);
}

std::string download_event(const std::string &url, const std::optional<std::string> &path,
                           bool success) {
    ordered p;
    p["kind"] = "download";
    p["path"] = path ? ordered(*path) : ordered(nullptr);
    p["state"] = success ? "done" : "failed";
    p["url"] = url;
    return text(p);
}

}  // namespace quellmoth::browser
