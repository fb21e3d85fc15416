#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/context.h"
#include "platform/ipc.h"
#include "platform/native.h"
#include "platform/paths.h"
#include "platform/plugin.h"
#include "platform/result.h"
#include "platform/runtime.h"
#include "platform/window.h"

namespace quellmoth::platform {

using SetupHook = std::function<Status(App &)>;
using RunEventCallback = std::function<void(App &, const RunEvent &)>;
// Hands an address to the system's default handler (a browser, a mail client).
using ExternalOpener = std::function<Status(const std::string &url)>;

// Managed state: one shared object per type, handed to whoever asks for that type.
class StateMap {
  public:
    template <class T>
    void put(std::shared_ptr<T> value) {
        std::lock_guard lock(mu_);
        map_[std::type_index(typeid(T))] = std::move(value);
    }
    template <class T>
    T *find() const {
        std::lock_guard lock(mu_);
        auto it = map_.find(std::type_index(typeid(T)));
        return it == map_.end() ? nullptr : static_cast<T *>(it->second.get());
    }

  private:
    mutable std::mutex mu_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> map_;
};

// Collects what the application is made of; consumed when the application is built.
class Builder {
  public:
    Builder &plugin(Plugin p) {
        plugins_.push_back(std::move(p));
        return *this;
    }
    Builder &setup(SetupHook hook) {
        setup_ = std::move(hook);
        return *this;
    }
    template <class T>
    Builder &manage(std::shared_ptr<T> state) {
        states_->put(std::move(state));
        return *this;
    }
    // The application's own commands, called by their bare names.
    Builder &commands(CommandTable table) {
        for (auto &row : table) commands_.push_back(std::move(row));
        return *this;
    }
    // The one map of every command of the plugins and the application; a name given twice is
    // an error.
    Result<CommandMap> command_map() const;
    // Where the main view sends the addresses it does not show itself.
    Builder &external_opener(ExternalOpener opener) {
        opener_ = std::move(opener);
        return *this;
    }

  private:
    friend class App;
    std::vector<Plugin> plugins_;
    SetupHook setup_;
    std::shared_ptr<StateMap> states_ = std::make_shared<StateMap>();
    CommandTable commands_;
    ExternalOpener opener_;
};

// An event for the main window's web UI.
// Payloads keep the order their keys were written in: the web UI's events have a fixed key
// order, which a sorted object would lose. A plain Json converts to it (its keys sorted).
using EventPayload = nlohmann::ordered_json;

struct EmittedEvent {
    std::string event;
    EventPayload payload;
};

// What the web view reports about a call. The backend fills in what it knows of the caller;
// App decides whether it is served.
struct IpcCall {
    std::string window_label;
    bool top_frame = false;   // the call came from the window's top frame
    bool app_origin = false;  // the page is the application's own content
    std::string command;
    Json args;
    Responder responder;
};

// The running application. Public methods hold the rules every backend shares; a backend
// (gtk/, or the tests' in-memory one) implements only the protected primitives.
class App {
  public:
    virtual ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    const Context &context() const { return context_; }
    const Paths &paths() const { return paths_; }
    TaskRuntime &runtime() { return runtime_; }

    // Runs `fn` on the UI thread, after everything posted before it. Any thread. Fails once
    // the event loop has ended (and then drops `fn`).
    Status post(std::function<void()> fn);
    bool on_ui_thread() const { return on_ui_thread_impl(); }

    // Sends an event to the main window's web UI. Any thread; events arrive in the order they
    // were emitted (one queue, drained on the UI thread).
    void emit(std::string event, EventPayload payload);

    // UI thread only.
    Window *window(std::string_view label);
    std::vector<Window *> windows();
    NativeMainWindow native_main_window() { return native_main_window_impl(); }

    template <class T>
    T &state() {
        T *s = states_->find<T>();
        if (!s) throw std::logic_error("state not managed");
        return *s;
    }
    template <class T>
    T *try_state() {
        return states_->find<T>();
    }
    template <class T>
    void manage(std::shared_ptr<T> state) {
        states_->put(std::move(state));
    }

    // Adds a plugin while running (UI thread): sets it up at once and calls its window hook
    // for no existing window. The plugin's setup error, or a command name already taken, is
    // returned.
    Status add_plugin(Plugin p);

    // Ends the application: the Exit run event reaches plugins and the run-event callback,
    // then the loop ends and the process exits with `code`. Any thread.
    void exit(int code);

    // The entry for the backend's IPC handler (UI thread). Serves only the main window's top
    // frame with the application's origin; a plugin command only when the capability grants
    // it; unknown names are answered with the framework's error texts.
    void handle_ipc(IpcCall call);

    // The main view's event listeners (UI thread). Events nobody listens to are not
    // delivered.
    void add_listener(const std::string &event, uint64_t id);
    void remove_listener(const std::string &event, uint64_t id);
    bool has_listener(const std::string &event) const;

    // Ends the application as exit() does (the Exit run event reaches plugins and the
    // run-event callback), then replaces the process with a new run of its own executable
    // with `args` (args[0] first). UI thread. Returns only when the exec fails, after which
    // the process ends with code 1.
    void restart(const std::vector<std::string> &args);

    // Hands `url` to the application's external opener, if it has one. Any thread.
    Status open_external(const std::string &url) const;

  protected:
    App(Builder builder, Context context, RunEventCallback on_event);

    // Sets up the plugins in order, creates the configured windows (running the window hooks
    // in plugin order), then calls the set-up hook. An error is fatal for the application.
    Status boot();
    // Hands a run event to the plugins and the callback (UI thread).
    void dispatch_run_event(const RunEvent &event);
    // The backend calls this (UI thread) when a window closes by itself; the last one ends
    // the application.
    void window_closed(const std::string &label);
    // The backend calls this (UI thread) when the main view starts a new document: its
    // listeners went with the old one.
    void main_document_replaced();
    virtual Status post_impl(std::function<void()> fn) = 0;
    virtual bool on_ui_thread_impl() const = 0;
    virtual Result<std::unique_ptr<Window>> create_window_impl(const WindowConfig &config) = 0;
    virtual void deliver_event_impl(const std::string &window_label, const EmittedEvent &e) = 0;
    virtual void quit_loop_impl(int code) = 0;
    virtual NativeMainWindow native_main_window_impl() { return {}; }
    // Replaces the process image; returns only on failure, with the error text.
    virtual std::string exec_impl(const std::vector<std::string> &args);

  private:
    void drain_events();

    Context context_;
    Paths paths_;
    std::vector<Plugin> plugins_;
    SetupHook setup_;
    std::shared_ptr<StateMap> states_;
    CommandTable app_commands_;
    CommandMap commands_;
    ExternalOpener opener_;
    RunEventCallback on_event_;
    std::vector<std::unique_ptr<Window>> windows_;

    mutable std::mutex events_mu_;
    std::vector<EmittedEvent> events_;
    bool drain_posted_ = false;
    // Listener ids of the main view's document, per event name (UI thread).
    std::unordered_map<std::string, std::vector<uint64_t>> listeners_;
    std::atomic<bool> exiting_{false};

    TaskRuntime runtime_;  // last: its threads stop before the rest goes
};

// The backend linked into the application: builds the application from `builder` and
// `context`, runs its event loop on this thread and returns the exit code when it ends.
int run(Builder builder, Context context, RunEventCallback on_event);

// Label of the main window, the one the web UI's own pages live in.
inline constexpr const char *kMainWindow = "main";

}  // namespace quellmoth::platform
