// The native browser: panes over the main window, driven by the browser commands.
//
// The application gives it a host (UI-thread posting, event emission, paths, the system
// opener) and a web-view layer once, then hands it every browser command by name.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quellmoth::browser {

class WebViewLayer;

class BrowserHost {
  public:
    virtual ~BrowserHost() = default;
    // Runs task later on the UI thread. Returns false when the event loop no longer takes
    // tasks; task is then destroyed unrun. A queued task may also be destroyed unrun when the
    // loop ends. Callable from any thread.
    virtual bool post_to_ui(std::function<void()> task) = 0;
    // Sends an event with a JSON payload to the application's own web views. UI thread.
    virtual void emit(const std::string &event, nlohmann::json payload) = 0;
    // The application-data folder; nullopt when it cannot be resolved.
    virtual std::optional<std::filesystem::path> app_data_dir() = 0;
    // Hands a URL to the system's default handler; the outcome is ignored.
    virtual void open_external(const std::string &url) = 0;
};

// Installs the host and the web-view layer; both must outlive every command.
void browser_install(BrowserHost *host, WebViewLayer *layer);

// The reply of a command: ok with a JSON value (null or a string), or an error text.
struct BrowserReply {
    bool ok = true;
    nlohmann::json value;  // the error text as a JSON string when !ok
};
using ReplyFn = std::function<void(BrowserReply)>;

// The names: browser_create, browser_destroy, browser_place, browser_navigate, browser_reload,
// browser_history, browser_devtools, browser_eval, browser_snapshot, browser_cookies.
std::span<const std::string_view> browser_command_names();

// Runs a browser command. Returns at once; reply runs exactly once, later, on the UI thread or
// on the deadline thread (never inside this call's caller's locks, but possibly before this
// returns when the arguments are refused). calling_view is the web view whose page sent the
// command (the GtkWidget of a WebKitWebView inside a GtkOverlay, for the WebKitGTK layer); only
// browser_create reads it. Returns false, without replying, for a name that is not a browser
// command.
bool browser_command(std::string_view name, const nlohmann::json &args, void *calling_view,
                     ReplyFn reply);

}  // namespace quellmoth::browser
