#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "platform/context.h"
#include "platform/native.h"
#include "platform/window.h"

namespace quellmoth::platform::gtk {

// A GtkWindow holding an overlay: the web view below, a pass-through GtkFixed for child views
// above it. Geometry is reported in physical pixels (GTK's logical ones times the scale).
class GtkWebWindow : public Window {
  public:
    GtkWebWindow(const WindowConfig &config, WebKitWebView *view);
    ~GtkWebWindow() override;

    GtkWindow *gtk_window() const { return GTK_WINDOW(window_); }
    WebKitWebView *web_view() const { return view_; }
    NativeMainWindow native() const;

    // Called after the window manager has moved or resized the window, with its inner size
    // and outer position (physical pixels).
    std::function<void(Size, Position)> on_configure;

  protected:
    Result<Position> outer_position_impl() override;
    Result<Size> outer_size_impl() override;
    Result<Size> inner_size_impl() override;
    Result<std::vector<Monitor>> available_monitors_impl() override;
    Result<std::optional<Monitor>> primary_monitor_impl() override;
    Result<Position> inner_position_impl() override;
    Result<std::optional<Monitor>> current_monitor_impl() override;
    Result<std::optional<Monitor>> monitor_from_point_impl(Position p) override;
    Result<Position> cursor_position_impl() override;
    Result<WindowStatus> status_impl() override;
    Status set_size_impl(Size inner) override;
    Status set_position_impl(Position outer) override;
    Status show_impl() override;
    Status hide_impl() override;
    Status unminimize_impl() override;
    Status set_focus_impl() override;
    Result<bool> is_visible_impl() override;
    Status open_devtools_impl() override;
    Status minimize_impl() override;
    Status toggle_maximize_impl() override;
    Result<bool> is_maximized_impl() override;
    Status close_impl() override;
    Status set_title_impl(const std::string &title) override;
    Status start_dragging_impl() override;
    Status start_resize_dragging_impl(ResizeDirection d) override;

  private:
    // The press a drag starts from: a move or resize drag is handed to the window manager
    // with the button, place and time of the press that is still held.
    struct Press {
        guint button = 0;
        int x_root = 0, y_root = 0;
        guint32 time = 0;
        bool held = false;
    };
    static gboolean on_button(GtkWidget *, GdkEventButton *event, gpointer self);
    static gboolean on_configure_event(GtkWidget *, GdkEventConfigure *, gpointer self);
    int scale() const;
    Press press_;
    GtkWidget *window_;
    GtkWidget *overlay_;
    GtkWidget *fixed_;
    WebKitWebView *view_;
};

}  // namespace quellmoth::platform::gtk
