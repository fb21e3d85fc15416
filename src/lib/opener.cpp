#include "src/lib/opener.h"

#include <gio/gio.h>

#include "base/url_scheme.h"

namespace quellmoth::lib {

bool opener_allows(const std::string &url) {
    const auto scheme = parse_url_scheme(url);
    if (!scheme) return false;
    if (*scheme == "http" || *scheme == "https") {
        return url.size() > scheme->size() + 3 && url.compare(scheme->size(), 3, "://") == 0;
    }
    return *scheme == "mailto" || *scheme == "tel";
}

platform::Status open_url(const std::string &url) {
    if (!opener_allows(url)) return platform::Status::err("Not allowed to open url " + url);
    GError *error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        std::string text = error ? error->message : "cannot open the URL";
        if (error) g_error_free(error);
        return platform::Status::err(text);
    }
    return {};
}

}  // namespace quellmoth::lib
