#include "platform/gtk/gtk_window.h"

#include <cmath>

#include "platform/gtk/trace.h"

namespace quellmoth::platform::gtk {
namespace {

Rect scaled(const GdkRectangle &r, int s) {
    return {{r.x * s, r.y * s},
            {static_cast<uint32_t>(r.width * s), static_cast<uint32_t>(r.height * s)}};
}

Monitor monitor_of(GdkMonitor *m) {
    GdkRectangle geometry, work;
    gdk_monitor_get_geometry(m, &geometry);
    gdk_monitor_get_workarea(m, &work);
    const int s = gdk_monitor_get_scale_factor(m);
    const char *model = gdk_monitor_get_model(m);
    return {model ? model : "", scaled(geometry, s), scaled(work, s), static_cast<double>(s)};
}

// The monitor a new window is centred on: the primary one, else the first.
GdkMonitor *home_monitor() {
    GdkDisplay *display = gdk_display_get_default();
    if (!display) return nullptr;
    GdkMonitor *m = gdk_display_get_primary_monitor(display);
    if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
    return m;
}

}  // namespace

GtkWebWindow::GtkWebWindow(const WindowConfig &config, WebKitWebView *view)
    : Window(config.label), view_(view) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(window_);
    gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
    gtk_window_set_decorated(GTK_WINDOW(window_), config.decorations);
    gtk_window_set_resizable(GTK_WINDOW(window_), config.resizable);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), config.skip_taskbar);
    gtk_window_set_keep_above(GTK_WINDOW(window_), config.always_on_top);
    gtk_window_set_accept_focus(GTK_WINDOW(window_), config.focusable);
    gtk_window_set_focus_on_map(GTK_WINDOW(window_), config.focus);
    const int w = static_cast<int>(std::lround(config.width));
    const int h = static_cast<int>(std::lround(config.height));
    gtk_window_set_default_size(GTK_WINDOW(window_), w, h);
    if (config.center) {
        if (GdkMonitor *m = home_monitor()) {
            GdkRectangle work;
            gdk_monitor_get_workarea(m, &work);
            gtk_window_move(GTK_WINDOW(window_), work.x + (work.width - w) / 2,
                            work.y + (work.height - h) / 2);
        }
    }
    overlay_ = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay_), GTK_WIDGET(view_));
    fixed_ = gtk_fixed_new();
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), fixed_);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), fixed_, TRUE);
    gtk_container_add(GTK_CONTAINER(window_), overlay_);
    gtk_widget_show_all(overlay_);
    if (config.maximized) gtk_window_maximize(GTK_WINDOW(window_));
    // Seen before the page gets them; the page still does.
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure_event), this);
}

gboolean GtkWebWindow::on_button(GtkWidget *, GdkEventButton *event, gpointer data) {
    auto *self = static_cast<GtkWebWindow *>(data);
    if (event->type == GDK_BUTTON_PRESS) {
        self->press_ = {event->button, static_cast<int>(event->x_root),
                        static_cast<int>(event->y_root), event->time, true};
    } else if (event->type == GDK_BUTTON_RELEASE && event->button == self->press_.button) {
        self->press_.held = false;
    }
    return FALSE;
}

gboolean GtkWebWindow::on_configure_event(GtkWidget *, GdkEventConfigure *, gpointer data) {
    auto *self = static_cast<GtkWebWindow *>(data);
    if (self->on_configure) {
        auto size = self->inner_size_impl();
        auto position = self->outer_position_impl();
        if (size && position) self->on_configure(*size, *position);
    }
    return FALSE;
}

GtkWebWindow::~GtkWebWindow() {
    gtk_widget_destroy(window_);
    g_object_unref(window_);
}

NativeMainWindow GtkWebWindow::native() const {
    return {GTK_WINDOW(window_), GTK_OVERLAY(overlay_), GTK_FIXED(fixed_), view_};
}

int GtkWebWindow::scale() const {
    return gtk_widget_get_scale_factor(window_);
}

Result<Position> GtkWebWindow::outer_position_impl() {
    int x = 0, y = 0;
    GdkWindow *gw = gtk_widget_get_window(window_);
    if (gw && gtk_widget_get_mapped(window_)) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(gw, &frame);
        x = frame.x;
        y = frame.y;
    } else {
        gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    }
    return Position{x * scale(), y * scale()};
}

Result<Size> GtkWebWindow::outer_size_impl() {
    GdkWindow *gw = gtk_widget_get_window(window_);
    if (gw && gtk_widget_get_mapped(window_)) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(gw, &frame);
        return Size{static_cast<uint32_t>(frame.width * scale()),
                    static_cast<uint32_t>(frame.height * scale())};
    }
    return inner_size_impl();
}

Result<Size> GtkWebWindow::inner_size_impl() {
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    return Size{static_cast<uint32_t>(w * scale()), static_cast<uint32_t>(h * scale())};
}

Result<std::vector<Monitor>> GtkWebWindow::available_monitors_impl() {
    GdkDisplay *display = gtk_widget_get_display(window_);
    if (!display) return Result<std::vector<Monitor>>::err("no display");
    std::vector<Monitor> out;
    const int n = gdk_display_get_n_monitors(display);
    for (int i = 0; i < n; ++i) out.push_back(monitor_of(gdk_display_get_monitor(display, i)));
    return out;
}

Result<std::optional<Monitor>> GtkWebWindow::primary_monitor_impl() {
    GdkDisplay *display = gtk_widget_get_display(window_);
    if (!display) return Result<std::optional<Monitor>>::err("no display");
    GdkMonitor *m = gdk_display_get_primary_monitor(display);
    // X servers without RandR output priorities (Xvfb among them) name no primary monitor;
    // the first one then plays that part, as it does for the desktop.
    if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
    if (!m) return std::optional<Monitor>{};
    return std::optional<Monitor>{monitor_of(m)};
}

Result<Position> GtkWebWindow::inner_position_impl() {
    int x = 0, y = 0;
    GdkWindow *gw = gtk_widget_get_window(window_);
    if (gw && gtk_widget_get_mapped(window_))
        gdk_window_get_origin(gw, &x, &y);
    else
        gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    return Position{x * scale(), y * scale()};
}

Result<std::optional<Monitor>> GtkWebWindow::current_monitor_impl() {
    GdkDisplay *display = gtk_widget_get_display(window_);
    if (!display) return Result<std::optional<Monitor>>::err("no display");
    GdkWindow *gw = gtk_widget_get_window(window_);
    // Not yet realised: it will open on the monitor new windows are centred on.
    GdkMonitor *m = gw ? gdk_display_get_monitor_at_window(display, gw) : home_monitor();
    if (!m) return std::optional<Monitor>{};
    return std::optional<Monitor>{monitor_of(m)};
}

Result<std::optional<Monitor>> GtkWebWindow::monitor_from_point_impl(Position p) {
    GdkDisplay *display = gtk_widget_get_display(window_);
    if (!display) return Result<std::optional<Monitor>>::err("no display");
    const int s = scale();
    const int x = p.x / s, y = p.y / s;
    // GDK answers the nearest monitor for a point off every screen; the page asked for the
    // one holding it.
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor *m = gdk_display_get_monitor(display, i);
        GdkRectangle g;
        gdk_monitor_get_geometry(m, &g);
        if (x >= g.x && y >= g.y && x < g.x + g.width && y < g.y + g.height)
            return std::optional<Monitor>{monitor_of(m)};
    }
    return std::optional<Monitor>{};
}

Result<Position> GtkWebWindow::cursor_position_impl() {
    GdkDisplay *display = gtk_widget_get_display(window_);
    GdkSeat *seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice *pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return Result<Position>::err("no pointer");
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return Position{x * scale(), y * scale()};
}

Result<WindowStatus> GtkWebWindow::status_impl() {
    GtkWindow *w = GTK_WINDOW(window_);
    WindowStatus s;
    const char *title = gtk_window_get_title(w);
    s.title = title ? title : "";
    s.scale_factor = static_cast<double>(scale());
    s.focused = gtk_window_is_active(w) != FALSE;
    GdkWindow *gw = gtk_widget_get_window(window_);
    const GdkWindowState state = gw ? gdk_window_get_state(gw) : GdkWindowState{};
    s.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    s.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    s.always_on_top = (state & GDK_WINDOW_STATE_ABOVE) != 0;
    s.decorated = gtk_window_get_decorated(w) != FALSE;
    s.resizable = gtk_window_get_resizable(w) != FALSE;
    s.closable = gtk_window_get_deletable(w) != FALSE;
    s.enabled = gtk_widget_get_sensitive(window_) != FALSE;
    GtkSettings *settings = gtk_widget_get_settings(window_);
    if (settings) {
        gboolean prefer_dark = FALSE;
        gchar *theme = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                     &theme, nullptr);
        const std::string name = theme ? theme : "";
        g_free(theme);
        const bool dark = prefer_dark || name.ends_with("-dark") || name.ends_with(":dark");
        s.theme = dark ? "dark" : "light";
    }
    return s;
}

Status GtkWebWindow::set_size_impl(Size inner) {
    const int s = scale();
    const int w = std::max(1, static_cast<int>(inner.width) / s);
    const int h = std::max(1, static_cast<int>(inner.height) / s);
    gtk_window_resize(GTK_WINDOW(window_), w, h);
    return {};
}

Status GtkWebWindow::set_position_impl(Position outer) {
    const int s = scale();
    gtk_window_move(GTK_WINDOW(window_), outer.x / s, outer.y / s);
    return {};
}

Status GtkWebWindow::show_impl() {
    gtk_widget_show(window_);
    return {};
}

Status GtkWebWindow::hide_impl() {
    gtk_widget_hide(window_);
    return {};
}

Status GtkWebWindow::unminimize_impl() {
    gtk_window_deiconify(GTK_WINDOW(window_));
    return {};
}

Status GtkWebWindow::set_focus_impl() {
    gtk_window_present(GTK_WINDOW(window_));
    return {};
}

Result<bool> GtkWebWindow::is_visible_impl() {
    return gtk_widget_get_visible(window_) != FALSE;
}

Status GtkWebWindow::open_devtools_impl() {
    // Builds without developer extras have no inspector to show; the request is a no-op.
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view_))) {
        trace("devtools-unavailable " + label());
        return {};
    }
    WebKitWebInspector *inspector = webkit_web_view_get_inspector(view_);
    if (!inspector) return Status::err("the web view has no inspector");
    webkit_web_inspector_show(inspector);
    trace("devtools-opened " + label());
    return {};
}

Status GtkWebWindow::minimize_impl() {
    gtk_window_iconify(GTK_WINDOW(window_));
    return {};
}

Status GtkWebWindow::toggle_maximize_impl() {
    if (gtk_window_is_maximized(GTK_WINDOW(window_))) {
        gtk_window_unmaximize(GTK_WINDOW(window_));
    } else {
        gtk_window_maximize(GTK_WINDOW(window_));
    }
    return {};
}

Result<bool> GtkWebWindow::is_maximized_impl() {
    return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE;
}

Status GtkWebWindow::close_impl() {
    gtk_window_close(GTK_WINDOW(window_));
    return {};
}

Status GtkWebWindow::set_title_impl(const std::string &title) {
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    return {};
}

Status GtkWebWindow::start_dragging_impl() {
    if (!press_.held) return Status::err("no pointer press to drag from");
    gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(press_.button), press_.x_root,
                               press_.y_root, press_.time);
    press_.held = false;  // the window manager has the pointer now
    return {};
}

Status GtkWebWindow::start_resize_dragging_impl(ResizeDirection d) {
    if (!press_.held) return Status::err("no pointer press to drag from");
    static const GdkWindowEdge edges[] = {GDK_WINDOW_EDGE_EAST,       GDK_WINDOW_EDGE_NORTH,
                                          GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_NORTH_WEST,
                                          GDK_WINDOW_EDGE_SOUTH,      GDK_WINDOW_EDGE_SOUTH_EAST,
                                          GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_WEST};
    gtk_window_begin_resize_drag(GTK_WINDOW(window_), edges[static_cast<int>(d)],
                                 static_cast<gint>(press_.button), press_.x_root, press_.y_root,
                                 press_.time);
    press_.held = false;
    return {};
}

}  // namespace quellmoth::platform::gtk
