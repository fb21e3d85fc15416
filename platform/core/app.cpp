#include "platform/app.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/capability.h"
#include "platform/core/core_plugins.h"
#include "platform/log.h"

namespace quellmoth::platform {
namespace {

constexpr const char *kTarget = "quellmoth_platform";
// Events wait in the queue only while the UI thread is busy; past this many something is
// wrong with the UI thread, and further events are refused rather than growing without end.
constexpr size_t kMaxPendingEvents = 100000;

// Where the executable was when this image started. An installed update replaces the install
// folder, so afterwards /proc/self/exe names the old, removed file while this path names the
// new one: a restart must start the path.
const std::string g_started_exe = [] {
    char buf[PATH_MAX];
    return realpath("/proc/self/exe", buf) != nullptr ? std::string(buf) : std::string();
}();

}  // namespace

App::App(Builder builder, Context context, RunEventCallback on_event)
    : context_(std::move(context)),
      paths_(context_.identifier),
      plugins_(std::move(builder.plugins_)),
      setup_(std::move(builder.setup_)),
      states_(std::move(builder.states_)),
      app_commands_(std::move(builder.commands_)),
      opener_(std::move(builder.opener_)),
      on_event_(std::move(on_event)) {
    // The framework's own parts come first, before the application's plugins.
    auto core = core_plugins();
    plugins_.insert(plugins_.begin(), std::make_move_iterator(core.begin()),
                    std::make_move_iterator(core.end()));
}

Result<CommandMap> Builder::command_map() const {
    CommandMap map;
    std::vector<Plugin> all = core_plugins();
    all.insert(all.end(), plugins_.begin(), plugins_.end());
    if (auto s = add_commands(map, commands_); !s) return Result<CommandMap>::err(s.error());
    for (const auto &p : all) {
        if (auto s = add_commands(map, p.commands, plugin_command_name(p.name, "")); !s) {
            return Result<CommandMap>::err(s.error());
        }
    }
    return map;
}

void App::add_listener(const std::string &event, uint64_t id) {
    listeners_[event].push_back(id);
}

void App::remove_listener(const std::string &event, uint64_t id) {
    auto it = listeners_.find(event);
    if (it == listeners_.end()) return;
    auto &ids = it->second;
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    if (ids.empty()) listeners_.erase(it);
}

bool App::has_listener(const std::string &event) const {
    return listeners_.count(event) > 0;
}

void App::main_document_replaced() {
    listeners_.clear();
}

App::~App() {
    runtime_.shutdown();
}

Status App::open_external(const std::string &url) const {
    if (!opener_) return Status::err("no external opener");
    return opener_(url);
}

Status App::post(std::function<void()> fn) {
    return post_impl(std::move(fn));
}

void App::emit(std::string event, EventPayload payload) {
    bool schedule = false;
    {
        std::lock_guard lock(events_mu_);
        if (events_.size() >= kMaxPendingEvents) {
            log_error(kTarget, "event queue full; dropping event " + event);
            return;
        }
        events_.push_back({std::move(event), std::move(payload)});
        if (!drain_posted_) drain_posted_ = schedule = true;
    }
    if (schedule && !post([this] { drain_events(); })) {
        std::lock_guard lock(events_mu_);
        drain_posted_ = false;
        events_.clear();  // the loop has ended: no web view is left to receive them
    }
}

void App::drain_events() {
    std::vector<EmittedEvent> batch;
    {
        std::lock_guard lock(events_mu_);
        batch.swap(events_);
        drain_posted_ = false;
    }
    for (const auto &e : batch) {
        if (has_listener(e.event)) deliver_event_impl(kMainWindow, e);
    }
}

Window *App::window(std::string_view label) {
    for (auto &w : windows_) {
        if (w->label() == label) return w.get();
    }
    return nullptr;
}

std::vector<Window *> App::windows() {
    std::vector<Window *> out;
    for (auto &w : windows_) out.push_back(w.get());
    return out;
}

Status App::add_plugin(Plugin p) {
    if (auto s = add_commands(commands_, p.commands, plugin_command_name(p.name, "")); !s) return s;
    if (p.setup) {
        if (auto s = p.setup(*this); !s) return s;
    }
    plugins_.push_back(std::move(p));
    return {};
}

Status App::boot() {
    if (auto s = add_commands(commands_, app_commands_); !s) return s;
    for (const auto &p : plugins_) {
        if (auto s = add_commands(commands_, p.commands, plugin_command_name(p.name, "")); !s)
            return s;
    }
    for (auto &p : plugins_) {
        if (!p.setup) continue;
        if (auto s = p.setup(*this); !s) {
            return Status::err("plugin " + p.name + " failed to initialize: " + s.error());
        }
    }
    dispatch_run_event({RunEventKind::Ready, {}, 0});
    for (const auto &config : context_.windows) {
        if (!config.create) continue;
        auto created = create_window_impl(config);
        if (!created)
            return Status::err("cannot create window " + config.label + ": " + created.error());
        windows_.push_back(std::move(*created));
        Window &w = *windows_.back();
        // Plugins added later (while running) see only windows created after them.
        const size_t count = plugins_.size();
        for (size_t i = 0; i < count; ++i) {
            if (plugins_[i].on_window_ready) plugins_[i].on_window_ready(*this, w);
        }
    }
    if (setup_) {
        if (auto s = setup_(*this); !s) return s;
    }
    return {};
}

void App::dispatch_run_event(const RunEvent &event) {
    const size_t count = plugins_.size();
    for (size_t i = 0; i < count; ++i) {
        if (plugins_[i].on_event) plugins_[i].on_event(*this, event);
    }
    if (on_event_) on_event_(*this, event);
}

void App::exit(int code) {
    if (!on_ui_thread()) {
        if (!post([this, code] { exit(code); })) exiting_ = true;
        return;
    }
    if (exiting_.exchange(true)) return;
    dispatch_run_event({RunEventKind::Exit, {}, code});
    quit_loop_impl(code);
}

void App::restart(const std::vector<std::string> &args) {
    if (exiting_.exchange(true)) return;
    dispatch_run_event({RunEventKind::Exit, {}, 0});
    if (auto sink = log_sink()) sink->flush();
    const std::string error = exec_impl(args);
    log_error(kTarget, "cannot restart: " + error);
    if (auto sink = log_sink()) sink->flush();
    quit_loop_impl(1);
}

std::string App::exec_impl(const std::vector<std::string> &args) {
    if (args.empty()) return "no arguments";
    std::vector<char *> argv;
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // The new image starts as a child would: default dispositions, nothing blocked. Every
    // descriptor of ours is close-on-exec, so the instance lock and socket go with this image
    // and the new one is not taken for a second instance.
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    if (!g_started_exe.empty() && ::access(g_started_exe.c_str(), X_OK) == 0)
        ::execv(g_started_exe.c_str(), argv.data());
    ::execv("/proc/self/exe", argv.data());
    return std::string(std::strerror(errno)) + " (os error " + std::to_string(errno) + ")";
}

void App::window_closed(const std::string &label) {
    dispatch_run_event({RunEventKind::WindowClosing, label, 0});
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if ((*it)->label() == label) {
            // Keep the object until the close has been handled; the backend destroys the
            // toolkit window itself.
            if (windows_.size() == 1) {
                exit(0);
                return;
            }
            windows_.erase(it);
            return;
        }
    }
}

void App::handle_ipc(IpcCall call) {
    Invocation inv{std::move(call.command), std::move(call.args), call.window_label,
                   std::move(call.responder)};
    if (call.window_label != kMainWindow || !call.top_frame || !call.app_origin) {
        inv.responder.reject("command " + inv.name +
                             " not allowed: only the application's own pages may call it");
        return;
    }
    if (!inv.args.is_object()) {
        inv.responder.reject("invalid args for command `" + inv.name + "`: expected an object");
        return;
    }
    const bool plugin = inv.name.rfind("plugin:", 0) == 0;
    if (plugin) {
        const Caller caller{call.window_label, call.top_frame, call.app_origin};
        if (auto s = capability_check(context_.capability, caller, inv.name); !s) {
            inv.responder.reject(s.error());
            return;
        }
    }
    auto it = commands_.find(inv.name);
    if (it == commands_.end()) {
        // A granted command without a handler is one this build does not implement.
        inv.responder.reject(plugin ? inv.name + " is not supported on this platform"
                                    : "command " + inv.name + " not found");
        return;
    }
    it->second(*this, inv);
}

}  // namespace quellmoth::platform
