// The UI-thread operations of the browser commands and the page handlers of a pane.
#pragma once

#include "browser/bounds.h"
#include "browser/pane_view.h"

#include <optional>
#include <string>

namespace quellmoth::browser {

// The page a pane shows when it has no address of the web to show.
inline constexpr const char *kBlankPage = "about:blank";

Status create_browser(void *calling_view, const std::string &id, const std::string &url,
                      const Bounds &bounds, bool visible);
Status browser_destroy_task(const std::string &id);
Status place_browser(const std::string &id, const Bounds &bounds, bool visible);
Status navigate_browser(const std::string &id, const std::string &url, uint64_t nav);
Status history_go_in_browser(const std::string &id, const std::string &script);
Status reload_browser(const std::string &id);
Status open_browser_devtools(const std::string &id);
Status eval_in_browser(const std::string &id, const std::string &script,
                       const std::optional<std::string> &prelude);
Status capture_browser(const std::string &id, const CaptureRequest &request,
                       Sender<Captured> reply);
Status cookies_in_browser(const std::string &id, const CookieRequest &request,
                          Sender<CookieOutcome> reply);

// The body of every pane's page-message handler.
void handle_browser_ipc(const std::string &id, std::string text);
// True to let a navigation go on; mailto and tel go to the system's handler instead.
bool allow_browser_navigation(const std::string &url);

}  // namespace quellmoth::browser
