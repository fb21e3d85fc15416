// NATIVE_BROWSERS: the panes by id, owned by the UI thread and reached from nowhere else.
#pragma once

#include "browser/pane_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quellmoth::browser {

// Shared by a pane's record and its handlers; set when the pane is closed, so that a callback
// already queued for the old pane never reports under its id.
struct PaneLife {
    bool closed = false;
};

struct NativeBrowser {
    std::unique_ptr<PaneView> webview;
    std::shared_ptr<uint64_t> nav;  // the navigation number, shared with the page-load handler
    std::shared_ptr<PaneLife> life;

    NativeBrowser() = default;
    NativeBrowser(NativeBrowser &&) = default;
    NativeBrowser &operator=(NativeBrowser &&) = default;
    NativeBrowser(const NativeBrowser &) = delete;
    NativeBrowser &operator=(const NativeBrowser &) = delete;
    ~NativeBrowser();  // closes the web view
};

// "no native browser {id}"
std::string no_browser_text(const std::string &id);

// Looks the pane up and runs step on it while the registry is held for reading.
Status with_browser(const std::string &id, const std::function<Status(NativeBrowser &)> &step);
bool browser_exists(const std::string &id);
// The records that leave the registry go back to the caller, which releases them (closing
// their panes) after the registry is no longer being changed.
std::optional<NativeBrowser> insert_browser(const std::string &id, NativeBrowser browser);
std::optional<NativeBrowser> remove_browser(const std::string &id);
// The pane's current URL; none for a missing pane, a registry being changed, or a web view
// that cannot tell.
std::optional<std::string> browser_current_url(const std::string &id);

}  // namespace quellmoth::browser
