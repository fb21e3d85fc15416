#pragma once

#include <webkit2/webkit2.h>

#include "platform/app.h"

namespace quellmoth::platform::gtk {

// Takes drags of files from other applications over `view` away from the page: the web UI
// hears "window://drag-enter", "window://drag-over", "window://drag-leave" and, once per drop,
// "window://drag-drop" with the paths and the pointer's position (physical pixels in the
// view), and each dropped path joins the file-system scope. Drags of anything else, and drags
// that start inside the view, stay the page's.
void install_file_drop(App &app, WebKitWebView *view);

}  // namespace quellmoth::platform::gtk
