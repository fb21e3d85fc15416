// The web view queries. Each window holds one web view, labelled as its window and filling the
// area inside the frame; the browser panes above it are the application's own views, not the
// page's, and are not listed.
#include "platform/app.h"
#include "platform/core/core_plugins.h"

namespace quellmoth::platform {
namespace {

Window *view_window(App &app, Invocation &inv) {
    return addressed_window(app, inv, "webview not found");
}

void get_all_webviews(App &app, Invocation &inv) {
    ReplyJson out = ReplyJson::array();
    for (Window *w : app.windows())
        out.push_back({{"label", w->label()}, {"windowLabel", w->label()}});
    inv.responder.resolve(std::move(out));
}

// Relative to the window's inner area, which the view starts at.
void webview_position(App &app, Invocation &inv) {
    if (view_window(app, inv)) inv.responder.resolve({{"x", 0}, {"y", 0}});
}

void webview_size(App &app, Invocation &inv) {
    Window *w = view_window(app, inv);
    if (!w) return;
    auto size = w->inner_size();
    if (!size) return inv.responder.reject(size.error());
    inv.responder.resolve(size_json(*size));
}

// Opens the inspector where the build has one; without developer extras it does nothing.
void internal_toggle_devtools(App &app, Invocation &inv) {
    Window *w = view_window(app, inv);
    if (!w) return;
    if (auto s = w->open_devtools(); !s) return inv.responder.reject(s.error());
    inv.responder.resolve(nullptr);
}

}  // namespace

Plugin webview_core_plugin() {
    Plugin p;
    p.name = "webview";
    p.commands = {{"get_all_webviews", get_all_webviews},
                  {"webview_position", webview_position},
                  {"webview_size", webview_size},
                  {"internal_toggle_devtools", internal_toggle_devtools}};
    return p;
}

}  // namespace quellmoth::platform
