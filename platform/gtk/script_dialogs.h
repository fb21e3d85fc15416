#pragma once

#include <webkit2/webkit2.h>

namespace quellmoth::platform::gtk {

// The main view's alert, confirm and prompt dialogs. The application's own page opens none, so
// each comes from content a frame holds (a snippet, a preview): it is titled as such rather than
// with the application's address, and a page that keeps opening them is answered at once.
void install_script_dialogs(WebKitWebView *view, GtkWindow *parent);

}  // namespace quellmoth::platform::gtk
