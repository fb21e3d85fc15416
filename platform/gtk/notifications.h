#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quellmoth::platform::gtk {

// Web notifications of the main view: the permission is granted to pages of the application's
// own origin only (`is_app_page` tells), and each notification is shown through the desktop's
// notification service; where none answers it is skipped with a log line.
void install_notifications(WebKitWebView *view, std::function<bool(WebKitWebView *)> is_app_page,
                           std::string app_name);

// Grants the notification permission to `origin` (the application's own) up front in every web
// process of `context`, so the page finds it granted without asking; no other origin has it.
void grant_notifications(WebKitWebContext *context, const char *origin);

}  // namespace quellmoth::platform::gtk
