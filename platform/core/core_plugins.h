#pragma once

#include <vector>

#include "platform/ipc.h"
#include "platform/plugin.h"
#include "platform/window.h"

namespace quellmoth::platform {

// The framework's own parts, present in every application before its plugins: the window
// ("window"), event ("event"), application information ("app"), image ("image") and resource
// ("resources"), path ("path") and web view ("webview") commands.
std::vector<Plugin> core_plugins();

Plugin window_core_plugin();
Plugin event_core_plugin();
Plugin app_core_plugin();
Plugin image_core_plugin();
Plugin resources_core_plugin();
Plugin path_core_plugin();
Plugin webview_core_plugin();

// The window a window or web view command addresses: the one named by `label`, else the
// caller's. Without one the call is refused (with `not_found` when no window has that label)
// and null is returned.
Window *addressed_window(App &app, Invocation &inv, const char *not_found);

ReplyJson position_json(const Position &p);
ReplyJson size_json(const Size &s);

}  // namespace quellmoth::platform
