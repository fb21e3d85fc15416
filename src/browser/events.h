// Payloads of the "native-browser" event. The reader's objects keep their members sorted, so
// they are written in ascending byte order of their keys.
#pragma once

#include "browser/pane_view.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace quellmoth::browser {

inline constexpr const char *kBrowserEvent = "native-browser";

// response: the document's, as `response` {headers, method, mimeType, status, statusText}; a
// header the server sent more than once has its values joined by line feeds.
nlohmann::json load_event(const std::string &id, bool done, uint64_t nav, const std::string &url,
                          const std::optional<DocumentResponse> &response = std::nullopt);
nlohmann::json title_event(const std::string &id, const std::string &title, const std::string &url);
nlohmann::json url_event(const std::string &id, const std::string &url);
nlohmann::json new_tab_event(const std::string &id, const std::string &url);
// path: bytes of a file-system path, shown as UTF-8 with invalid parts replaced by U+FFFD.
nlohmann::json download_event(const std::string &url, const std::optional<std::string> &path,
                              bool success);

}  // namespace quellmoth::browser
