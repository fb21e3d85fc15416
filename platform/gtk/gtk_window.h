#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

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

  protected:
    Result<Position> outer_position_impl() override;
    Result<Size> outer_size_impl() override;
    Result<Size> inner_size_impl() override;
    Result<std::vector<Monitor>> available_monitors_impl() override;
    Result<std::optional<Monitor>> primary_monitor_impl() override;
    Status set_size_impl(Size inner) override;
    Status set_position_impl(Position outer) override;
    Status show_impl() override;
    Status hide_impl() override;
    Status unminimize_impl() override;
    Status set_focus_impl() override;
    Result<bool> is_visible_impl() override;
    Status open_devtools_impl() override;

  private:
    int scale() const;
    GtkWidget *window_;
    GtkWidget *overlay_;
    GtkWidget *fixed_;
    WebKitWebView *view_;
};

}  // namespace quellmoth::platform::gtk
