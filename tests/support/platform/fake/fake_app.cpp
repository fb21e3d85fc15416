#include "platform/fake/fake_app.h"

#include <algorithm>

namespace quellmoth::platform::fake {

bool FakeWindow::fails(const char *name) {
    calls.emplace_back(name);
    return std::find(failing.begin(), failing.end(), name) != failing.end();
}

Result<Position> FakeWindow::outer_position_impl() {
    if (fails("outer_position")) return Result<Position>::err("fake failure");
    return position;
}
Result<Size> FakeWindow::outer_size_impl() {
    if (fails("outer_size")) return Result<Size>::err("fake failure");
    return outer;
}
Result<Size> FakeWindow::inner_size_impl() {
    if (fails("inner_size")) return Result<Size>::err("fake failure");
    return inner;
}
Result<std::vector<Monitor>> FakeWindow::available_monitors_impl() {
    if (fails("available_monitors")) return Result<std::vector<Monitor>>::err("fake failure");
    return monitors;
}
Result<std::optional<Monitor>> FakeWindow::primary_monitor_impl() {
    if (fails("primary_monitor")) return Result<std::optional<Monitor>>::err("fake failure");
    return primary;
}
Result<Position> FakeWindow::inner_position_impl() {
    if (fails("inner_position")) return Result<Position>::err("fake failure");
    return inner_origin;
}
Result<std::optional<Monitor>> FakeWindow::current_monitor_impl() {
    if (fails("current_monitor")) return Result<std::optional<Monitor>>::err("fake failure");
    return primary;
}
Result<std::optional<Monitor>> FakeWindow::monitor_from_point_impl(Position p) {
    if (fails("monitor_from_point")) return Result<std::optional<Monitor>>::err("fake failure");
    for (const auto &m : monitors) {
        const auto &a = m.area;
        if (p.x >= a.position.x && p.y >= a.position.y &&
            p.x < a.position.x + static_cast<int32_t>(a.size.width) &&
            p.y < a.position.y + static_cast<int32_t>(a.size.height))
            return std::optional<Monitor>{m};
    }
    return std::optional<Monitor>{};
}
Result<Position> FakeWindow::cursor_position_impl() {
    if (fails("cursor_position")) return Result<Position>::err("fake failure");
    return cursor;
}
Result<WindowStatus> FakeWindow::status_impl() {
    if (fails("status")) return Result<WindowStatus>::err("fake failure");
    WindowStatus s = state;
    s.title = title;
    s.focused = focused;
    s.minimized = minimized;
    return s;
}
Status FakeWindow::set_size_impl(Size s) {
    if (fails("set_size")) return Status::err("fake failure");
    // The frame stays the same, so the outer size follows the inner one.
    const uint32_t fw = outer.width > inner.width ? outer.width - inner.width : 0;
    const uint32_t fh = outer.height > inner.height ? outer.height - inner.height : 0;
    inner = s;
    outer = {s.width + fw, s.height + fh};
    return {};
}
Status FakeWindow::set_position_impl(Position p) {
    if (fails("set_position")) return Status::err("fake failure");
    position = p;
    return {};
}
Status FakeWindow::show_impl() {
    if (fails("show")) return Status::err("fake failure");
    visible = true;
    return {};
}
Status FakeWindow::hide_impl() {
    if (fails("hide")) return Status::err("fake failure");
    visible = false;
    return {};
}
Status FakeWindow::unminimize_impl() {
    if (fails("unminimize")) return Status::err("fake failure");
    minimized = false;
    return {};
}
Status FakeWindow::set_focus_impl() {
    if (fails("set_focus")) return Status::err("fake failure");
    focused = true;
    return {};
}
Result<bool> FakeWindow::is_visible_impl() {
    if (fails("is_visible")) return Result<bool>::err("fake failure");
    return visible;
}
Status FakeWindow::open_devtools_impl() {
    if (fails("open_devtools")) return Status::err("fake failure");
    devtools_open = true;
    return {};
}

Status FakeWindow::minimize_impl() {
    if (fails("minimize")) return Status::err("fake failure");
    minimized = true;
    return {};
}
Status FakeWindow::toggle_maximize_impl() {
    if (fails("toggle_maximize")) return Status::err("fake failure");
    maximized = !maximized;
    return {};
}
Result<bool> FakeWindow::is_maximized_impl() {
    if (fails("is_maximized")) return Result<bool>::err("fake failure");
    return maximized;
}
Status FakeWindow::close_impl() {
    if (fails("close")) return Status::err("fake failure");
    closed = true;
    return {};
}
Status FakeWindow::set_title_impl(const std::string &t) {
    if (fails("set_title")) return Status::err("fake failure");
    title = t;
    return {};
}
Status FakeWindow::start_dragging_impl() {
    if (fails("start_dragging")) return Status::err("fake failure");
    moving = true;
    return {};
}
Status FakeWindow::start_resize_dragging_impl(ResizeDirection d) {
    if (fails("start_resize_dragging")) return Status::err("fake failure");
    resizing = d;
    return {};
}

FakeApp::FakeApp(Builder builder, Context context, RunEventCallback on_event)
    : App(std::move(builder), std::move(context), std::move(on_event)) {}

FakeApp::~FakeApp() {
    std::lock_guard lock(mu_);
    stopped_ = true;
    queue_.clear();
}

void FakeApp::run_pending() {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mu_);
            if (queue_.empty()) return;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        fn();
    }
}

FakeWindow *FakeApp::fake_window(std::string_view label) {
    return static_cast<FakeWindow *>(window(label));
}

Status FakeApp::post_impl(std::function<void()> fn) {
    std::lock_guard lock(mu_);
    if (stopped_) return Status::err("the event loop is not running");
    queue_.push_back(std::move(fn));
    return {};
}

bool FakeApp::on_ui_thread_impl() const {
    return std::this_thread::get_id() == ui_thread_;
}

Result<std::unique_ptr<Window>> FakeApp::create_window_impl(const WindowConfig &config) {
    auto w = std::make_unique<FakeWindow>(config.label);
    w->inner =
        w->outer = {static_cast<uint32_t>(config.width), static_cast<uint32_t>(config.height)};
    w->visible = config.visible;
    if (on_create) on_create(*w);
    return std::unique_ptr<Window>(std::move(w));
}

void FakeApp::deliver_event_impl(const std::string &window_label, const EmittedEvent &e) {
    delivered.emplace_back(window_label, e);
}

void FakeApp::quit_loop_impl(int code) {
    std::lock_guard lock(mu_);
    exit_code = code;
    stopped_ = true;
}

std::string FakeApp::exec_impl(const std::vector<std::string> &args) {
    exec_args = args;
    return "the fake does not exec";
}

}  // namespace quellmoth::platform::fake
