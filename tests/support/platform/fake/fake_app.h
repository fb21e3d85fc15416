#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/app.h"

namespace quellmoth::platform::fake {

// An in-memory window: geometry and monitors are plain fields a test sets; every primitive
// can be made to fail; calls are recorded in order.
class FakeWindow : public Window {
  public:
    explicit FakeWindow(std::string label) : Window(std::move(label)) {}

    Position position;
    Size outer{800, 600};
    Size inner{800, 600};
    std::vector<Monitor> monitors;
    std::optional<Monitor> primary;
    Position inner_origin;
    Position cursor;
    // What status() answers beside the title, focus and minimized fields above.
    WindowStatus state;
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    bool devtools_open = false;
    bool maximized = false;
    bool closed = false;
    std::string title;
    std::optional<ResizeDirection> resizing;
    bool moving = false;
    // Primitive names ("outer_position", "set_size", ...) that fail with "fake failure".
    std::vector<std::string> failing;
    std::vector<std::string> calls;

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
    bool fails(const char *name);
};

// The application without a toolkit: posted work waits in a queue until the test drains it;
// events for the web UI are recorded.
class FakeApp : public App {
  public:
    FakeApp(Builder builder, Context context, RunEventCallback on_event = {});
    ~FakeApp() override;

    // Sets up plugins, creates the windows, calls the set-up hook.
    Status start() { return boot(); }
    // Runs posted work until none is left (including work posted meanwhile).
    void run_pending();

    // Configures windows before start(): called for each created window.
    std::function<void(FakeWindow &)> on_create;

    FakeWindow *fake_window(std::string_view label);
    void close_window(const std::string &label) { window_closed(label); }

    std::vector<std::pair<std::string, EmittedEvent>> delivered;
    std::optional<int> exit_code;
    // What a restart would have run; the fake never replaces the process.
    std::optional<std::vector<std::string>> exec_args;

  protected:
    Status post_impl(std::function<void()> fn) override;
    bool on_ui_thread_impl() const override;
    Result<std::unique_ptr<Window>> create_window_impl(const WindowConfig &config) override;
    void deliver_event_impl(const std::string &window_label, const EmittedEvent &e) override;
    void quit_loop_impl(int code) override;
    std::string exec_impl(const std::vector<std::string> &args) override;

  private:
    std::mutex mu_;
    std::deque<std::function<void()>> queue_;
    std::thread::id ui_thread_ = std::this_thread::get_id();
    bool stopped_ = false;
};

}  // namespace quellmoth::platform::fake
