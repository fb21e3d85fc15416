#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace quellmoth::platform::gtk {

// How a download of the main view ended: its address, and where the file is (none when it
// failed).
struct PageDownload {
    std::string url;
    std::optional<std::string> path;
};

// Downloads that `view` starts go to a file of their own in the user's downloads folder (never
// over an existing file); `finished` hears each one's end on the UI thread. Downloads of
// other views of the context are left alone.
void install_page_downloads(WebKitWebView *view,
                            std::function<void(const PageDownload &)> finished);

}  // namespace quellmoth::platform::gtk
