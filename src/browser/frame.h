// The command frame: carries one operation of a command to the UI thread and brings its result
// back, and the installed host and web-view layer.
#pragma once

#include "browser/browser.h"
#include "browser/pane_view.h"

#include <functional>

namespace quellmoth::browser {

inline constexpr const char *kPostRefused = "runtime error: failed to send message to the webview";
inline constexpr const char *kTaskDropped = "main thread task dropped";

BrowserHost &host();
WebViewLayer &layer();

// Posts op to the UI thread; done gets op's result, or the frame's own text when the task
// cannot be posted or is destroyed unrun. done runs exactly once, holding no thread while the
// task waits in the queue.
void run_on_main(std::function<Status()> op, std::function<void(Status)> done);

}  // namespace quellmoth::browser
