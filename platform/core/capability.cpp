#include "platform/capability.h"

#include <algorithm>
#include <cctype>

namespace quellmoth::platform {

Status capability_check(const Capability &cap, const Caller &caller, const std::string &command) {
    const bool window =
        std::find(cap.windows.begin(), cap.windows.end(), caller.window_label) != cap.windows.end();
    const bool content = caller.top_frame && (caller.app_origin || !cap.local_only);
    const bool granted =
        std::find(cap.granted.begin(), cap.granted.end(), command) != cap.granted.end();
    if (window && content && granted) return {};
    return Status::err(command + " not allowed. Command not found");
}

bool opener_url_allowed(const Capability &cap, const std::string &raw) {
    // Schemes compare without regard to case, as a URL parser would normalise them.
    std::string url = raw;
    const auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::transform(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), url.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto &pattern : cap.opener_urls) {
        // Each pattern is a literal prefix followed by "*"; the prefix holds the scheme, so a
        // match compares the scheme whole ("https:" never matches "http:*").
        if (pattern.empty() || pattern.back() != '*') continue;
        const std::string prefix = pattern.substr(0, pattern.size() - 1);
        if (url.size() > prefix.size() && url.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

}  // namespace quellmoth::platform
