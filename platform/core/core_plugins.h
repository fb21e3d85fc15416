#pragma once

#include <vector>

#include "platform/plugin.h"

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

}  // namespace quellmoth::platform
