// The window commands the web UI's own chrome uses: it draws the title bar, its buttons and
// resize borders itself, and the window manager does the moving and resizing.
#include "platform/app.h"
#include "platform/core/core_plugins.h"

namespace quellmoth::platform {
namespace {

// The window a command addresses: the one named by `label`, else the caller's.
Window *target(App &app, Invocation &inv) {
    auto label = arg_optional_string(inv, "label");
    if (!label) {
        inv.responder.reject(label.error());
        return nullptr;
    }
    Window *w = app.window(label->value_or(inv.window_label));
    if (!w) inv.responder.reject("window not found");
    return w;
}

void answer(Invocation &inv, const Status &s) {
    if (s) return inv.responder.resolve(nullptr);
    inv.responder.reject(s.error());
}

CommandFn action(Status (Window::*op)()) {
    return [op](App &app, Invocation &inv) {
        if (Window *w = target(app, inv)) answer(inv, (w->*op)());
    };
}

ReplyJson position_json(const Position &p) {
    return {{"x", p.x}, {"y", p.y}};
}

ReplyJson size_json(const Size &s) {
    return {{"width", s.width}, {"height", s.height}};
}

ReplyJson monitor_json(const Monitor &m) {
    return {{"name", m.name},
            {"size", size_json(m.area.size)},
            {"position", position_json(m.area.position)},
            {"workArea",
             {{"position", position_json(m.work_area.position)},
              {"size", size_json(m.work_area.size)}}},
            {"scaleFactor", m.scale_factor}};
}

// A query of the addressed window, its answer in the page's form.
template <typename T>
CommandFn query(Result<T> (Window::*op)(), ReplyJson (*to_json)(const T &)) {
    return [op, to_json](App &app, Invocation &inv) {
        Window *w = target(app, inv);
        if (!w) return;
        auto r = (w->*op)();
        if (!r) return inv.responder.reject(r.error());
        inv.responder.resolve(to_json(*r));
    };
}

ReplyJson monitors_json(const std::vector<Monitor> &ms) {
    ReplyJson out = ReplyJson::array();
    for (const auto &m : ms) out.push_back(monitor_json(m));
    return out;
}

ReplyJson optional_monitor_json(const std::optional<Monitor> &m) {
    return m ? monitor_json(*m) : ReplyJson(nullptr);
}

ReplyJson bool_json(const bool &b) {
    return b;
}

void set_title(App &app, Invocation &inv) {
    Window *w = target(app, inv);
    if (!w) return;
    auto title = arg_string(inv, "value");
    if (!title) return inv.responder.reject(title.error());
    answer(inv, w->set_title(*title));
}

std::optional<ResizeDirection> direction(const std::string &name) {
    static const std::pair<const char *, ResizeDirection> names[] = {
        {"East", ResizeDirection::East},           {"North", ResizeDirection::North},
        {"NorthEast", ResizeDirection::NorthEast}, {"NorthWest", ResizeDirection::NorthWest},
        {"South", ResizeDirection::South},         {"SouthEast", ResizeDirection::SouthEast},
        {"SouthWest", ResizeDirection::SouthWest}, {"West", ResizeDirection::West}};
    for (const auto &[n, d] : names) {
        if (name == n) return d;
    }
    return std::nullopt;
}

void start_resize_dragging(App &app, Invocation &inv) {
    Window *w = target(app, inv);
    if (!w) return;
    auto value = arg_string(inv, "value");
    if (!value) return inv.responder.reject(value.error());
    auto d = direction(*value);
    if (!d) {
        return inv.responder.reject(arg_error(inv, "value",
                                              "unknown variant `" + *value +
                                                  "`, expected one of `East`, "
                                                  "`North`, `NorthEast`, `NorthWest`, "
                                                  "`South`, `SouthEast`, `SouthWest`, "
                                                  "`West`"));
    }
    answer(inv, w->start_resize_dragging(*d));
}

}  // namespace

Plugin window_core_plugin() {
    Plugin p;
    p.name = "window";
    p.commands = {
        {"minimize", action(&Window::minimize)},
        {"toggle_maximize", action(&Window::toggle_maximize)},
        // What a double click on the drag strip calls.
        {"internal_toggle_maximize", action(&Window::toggle_maximize)},
        {"close", action(&Window::close)},
        {"show", action(&Window::show)},
        {"unminimize", action(&Window::unminimize)},
        {"set_focus", action(&Window::set_focus)},
        {"start_dragging", action(&Window::start_dragging)},
        {"start_resize_dragging", start_resize_dragging},
        {"is_maximized", query(&Window::is_maximized, bool_json)},
        {"outer_position", query(&Window::outer_position, position_json)},
        {"outer_size", query(&Window::outer_size, size_json)},
        {"inner_size", query(&Window::inner_size, size_json)},
        {"available_monitors", query(&Window::available_monitors, monitors_json)},
        {"primary_monitor", query(&Window::primary_monitor, optional_monitor_json)},
        {"is_visible", query(&Window::is_visible, bool_json)},
        {"set_title", set_title},
    };
    return p;
}

}  // namespace quellmoth::platform
