// Payloads of the "native-browser" event, members in ascending byte order of their keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quellmoth::browser {

inline constexpr const char *kBrowserEvent = "native-browser";

std::string load_event(const std::string &id, bool done, uint64_t nav, const std::string &url);
std::string title_event(const std::string &id, const std::string &title, const std::string &url);
std::string url_event(const std::string &id, const std::string &url);
std::string new_tab_event(const std::string &id, const std::string &url);
// path: bytes of a file-system path, shown as UTF-8 with invalid parts replaced by U+FFFD.
std::string download_event(const std::string &url, const std::optional<std::string> &path,
                           bool success);

}  // namespace quellmoth::browser
