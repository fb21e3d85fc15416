#include "platform/core/core_plugins.h"

namespace quellmoth::platform {

std::vector<Plugin> core_plugins() {
    std::vector<Plugin> out;
    out.push_back(app_core_plugin());
    out.push_back(event_core_plugin());
    out.push_back(window_core_plugin());
    out.push_back(image_core_plugin());
    out.push_back(resources_core_plugin());
    out.push_back(path_core_plugin());
    out.push_back(webview_core_plugin());
    return out;
}

}  // namespace quellmoth::platform
