#include "platform/core/core_plugins.h"

#include "platform/app.h"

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

Window *addressed_window(App &app, Invocation &inv, const char *not_found) {
    auto label = arg_optional_string(inv, "label");
    if (!label) {
        inv.responder.reject(label.error());
        return nullptr;
    }
    Window *w = app.window(label->value_or(inv.window_label));
    if (!w) inv.responder.reject(not_found);
    return w;
}

ReplyJson position_json(const Position &p) {
    return {{"x", p.x}, {"y", p.y}};
}

ReplyJson size_json(const Size &s) {
    return {{"width", s.width}, {"height", s.height}};
}

}  // namespace quellmoth::platform
