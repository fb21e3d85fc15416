// The window commands: the actions the web UI's own chrome uses (it draws the title bar, its
// buttons and resize borders itself, and the window manager does the moving and resizing), and
// the queries of the window's place, size, monitors and state a page may ask.
#include <cmath>

#include "platform/app.h"
#include "platform/core/core_plugins.h"

namespace quellmoth::platform {
namespace {

Window *target(App &app, Invocation &inv) {
    return addressed_window(app, inv, "window not found");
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

// One item of the window's status, in the page's form.
template <typename T>
CommandFn status_item(T WindowStatus::*item) {
    return [item](App &app, Invocation &inv) {
        Window *w = target(app, inv);
        if (!w) return;
        auto s = w->status();
        if (!s) return inv.responder.reject(s.error());
        inv.responder.resolve(ReplyJson((*s).*item));
    };
}

void theme(App &app, Invocation &inv) {
    Window *w = target(app, inv);
    if (!w) return;
    auto s = w->status();
    if (!s) return inv.responder.reject(s.error());
    inv.responder.resolve(s->theme ? ReplyJson(*s->theme) : ReplyJson(nullptr));
}

// A coordinate of a point the page names, in physical pixels; fractions are cut off.
Result<int32_t> coordinate(const Invocation &inv, const char *key) {
    auto v = arg_json(inv, key);
    if (!v) return Result<int32_t>::err(v.error());
    if (!v->is_number() || !(std::abs(v->get<double>()) < 2147483647.0))
        return Result<int32_t>::err(arg_error(inv, key, "invalid type: expected f64"));
    return static_cast<int32_t>(v->get<double>());
}

void monitor_from_point(App &app, Invocation &inv) {
    Window *w = target(app, inv);
    if (!w) return;
    auto x = coordinate(inv, "x");
    if (!x) return inv.responder.reject(x.error());
    auto y = coordinate(inv, "y");
    if (!y) return inv.responder.reject(y.error());
    auto m = w->monitor_from_point({*x, *y});
    if (!m) return inv.responder.reject(m.error());
    inv.responder.resolve(optional_monitor_json(*m));
}

// The labels of the application's windows.
void get_all_windows(App &app, Invocation &inv) {
    ReplyJson out = ReplyJson::array();
    for (Window *w : app.windows()) out.push_back(w->label());
    inv.responder.resolve(std::move(out));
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
        {"inner_position", query(&Window::inner_position, position_json)},
        {"current_monitor", query(&Window::current_monitor, optional_monitor_json)},
        {"monitor_from_point", monitor_from_point},
        {"cursor_position", query(&Window::cursor_position, position_json)},
        {"get_all_windows", get_all_windows},
        {"title", status_item(&WindowStatus::title)},
        {"scale_factor", status_item(&WindowStatus::scale_factor)},
        {"is_focused", status_item(&WindowStatus::focused)},
        {"is_fullscreen", status_item(&WindowStatus::fullscreen)},
        {"is_minimized", status_item(&WindowStatus::minimized)},
        {"is_decorated", status_item(&WindowStatus::decorated)},
        {"is_resizable", status_item(&WindowStatus::resizable)},
        {"is_closable", status_item(&WindowStatus::closable)},
        {"is_enabled", status_item(&WindowStatus::enabled)},
        {"is_always_on_top", status_item(&WindowStatus::always_on_top)},
        // Maximizing is resizing to the work area: a window that cannot be resized cannot be
        // maximized. Every window here can be minimized (GTK has no switch for it).
        {"is_maximizable", status_item(&WindowStatus::resizable)},
        {"is_minimizable",
         [](App &app, Invocation &inv) {
             if (target(app, inv)) inv.responder.resolve(true);
         }},
        {"theme", theme},
        // activity_name and scene_identifier name a mobile system's activity and scene, which
        // a desktop window does not have: they stay unsupported.
        {"set_title", set_title},
    };
    return p;
}

}  // namespace quellmoth::platform
