#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quellmoth::platform {

// Physical pixels throughout.
struct Position {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Position &) const = default;
};

struct Size {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const Size &) const = default;
};

struct Rect {
    Position position;
    Size size;
    bool operator==(const Rect &) const = default;
};

struct Monitor {
    std::string name;
    Rect area;       // the whole monitor
    Rect work_area;  // less docked bars
    double scale_factor = 1.0;
    bool operator==(const Monitor &) const = default;
};

// What a window is at the moment, read in one go (the page asks for one item at a time).
struct WindowStatus {
    std::string title;
    double scale_factor = 1.0;
    bool focused = false;
    bool fullscreen = false;
    bool minimized = false;
    bool decorated = true;
    bool resizable = true;
    bool closable = true;
    bool enabled = true;
    bool always_on_top = false;
    // "light" or "dark"; none when the desktop does not say.
    std::optional<std::string> theme;
    bool operator==(const WindowStatus &) const = default;
};

// The edge or corner a resize drag moves.
enum class ResizeDirection { East, North, NorthEast, NorthWest, South, SouthEast, SouthWest, West };

// A top-level window with one web view. The operations are the framework's primitives; they
// run on the UI thread only.
class Window {
  public:
    explicit Window(std::string label) : label_(std::move(label)) {}
    virtual ~Window() = default;
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    const std::string &label() const { return label_; }

    Result<Position> outer_position() { return outer_position_impl(); }
    Result<Size> outer_size() { return outer_size_impl(); }
    Result<Size> inner_size() { return inner_size_impl(); }
    // The top-left corner of the area inside the frame.
    Result<Position> inner_position() { return inner_position_impl(); }
    Result<std::vector<Monitor>> available_monitors() { return available_monitors_impl(); }
    // None when the platform names no primary monitor.
    Result<std::optional<Monitor>> primary_monitor() { return primary_monitor_impl(); }
    // The monitor the window is on (most of it), and the one holding a point; none when no
    // monitor does.
    Result<std::optional<Monitor>> current_monitor() { return current_monitor_impl(); }
    Result<std::optional<Monitor>> monitor_from_point(Position p) {
        return monitor_from_point_impl(p);
    }
    // Where the pointer is on the desktop.
    Result<Position> cursor_position() { return cursor_position_impl(); }
    Result<WindowStatus> status() { return status_impl(); }

    // Sets the inner size (without the frame).
    Status set_size(Size inner) { return set_size_impl(inner); }
    // Sets the outer position (the frame's top-left corner).
    Status set_position(Position outer) { return set_position_impl(outer); }

    Status show() { return show_impl(); }
    Status hide() { return hide_impl(); }
    Status unminimize() { return unminimize_impl(); }
    Status set_focus() { return set_focus_impl(); }
    Result<bool> is_visible() { return is_visible_impl(); }
    Status open_devtools() { return open_devtools_impl(); }

    Status minimize() { return minimize_impl(); }
    Status toggle_maximize() { return toggle_maximize_impl(); }
    Result<bool> is_maximized() { return is_maximized_impl(); }
    // Asks the window to close, as its close button would.
    Status close() { return close_impl(); }
    Status set_title(const std::string &title) { return set_title_impl(title); }
    // Hand the pointer press that is in progress to the window manager, which then moves or
    // resizes the window until the button is released.
    Status start_dragging() { return start_dragging_impl(); }
    Status start_resize_dragging(ResizeDirection d) { return start_resize_dragging_impl(d); }

  protected:
    virtual Result<Position> outer_position_impl() = 0;
    virtual Result<Size> outer_size_impl() = 0;
    virtual Result<Size> inner_size_impl() = 0;
    virtual Result<std::vector<Monitor>> available_monitors_impl() = 0;
    virtual Result<std::optional<Monitor>> primary_monitor_impl() = 0;
    virtual Result<Position> inner_position_impl() = 0;
    virtual Result<std::optional<Monitor>> current_monitor_impl() = 0;
    virtual Result<std::optional<Monitor>> monitor_from_point_impl(Position p) = 0;
    virtual Result<Position> cursor_position_impl() = 0;
    virtual Result<WindowStatus> status_impl() = 0;
    virtual Status set_size_impl(Size inner) = 0;
    virtual Status set_position_impl(Position outer) = 0;
    virtual Status show_impl() = 0;
    virtual Status hide_impl() = 0;
    virtual Status unminimize_impl() = 0;
    virtual Status set_focus_impl() = 0;
    virtual Result<bool> is_visible_impl() = 0;
    virtual Status open_devtools_impl() = 0;
    virtual Status minimize_impl() = 0;
    virtual Status toggle_maximize_impl() = 0;
    virtual Result<bool> is_maximized_impl() = 0;
    virtual Status close_impl() = 0;
    virtual Status set_title_impl(const std::string &title) = 0;
    virtual Status start_dragging_impl() = 0;
    virtual Status start_resize_dragging_impl(ResizeDirection d) = 0;

  private:
    std::string label_;
};

}  // namespace quellmoth::platform
