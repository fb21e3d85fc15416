#include "browser/platform_host.h"

#include "browser/browser.h"
#include "browser/webkit_layer.h"

#include <memory>

namespace quellmoth::browser {

namespace {

class PlatformHost : public BrowserHost {
  public:
    explicit PlatformHost(platform::App &app) : app_(app) {}

    bool post_to_ui(std::function<void()> task) override { return app_.post(std::move(task)).ok(); }
    void emit(const std::string &event, nlohmann::json payload) override {
        app_.emit(event, std::move(payload));
    }
    std::optional<std::filesystem::path> app_data_dir() override {
        auto dir = app_.paths().app_data_dir();
        if (!dir) return std::nullopt;
        return std::filesystem::path(*dir);
    }
    // The application's opener, with its scheme allow-list; a refusal has no one to go to.
    void open_external(const std::string &url) override { (void)app_.open_external(url); }

  private:
    platform::App &app_;
};

struct Installed {
    std::unique_ptr<PlatformHost> host;
    std::unique_ptr<WebKitLayer> layer;
};

// Made on the UI thread at the first browser command and kept for the life of the process: the
// panes' web context is never torn down behind a toolkit that has already gone at exit.
Installed &installed(platform::App &app) {
    static Installed *i = [&] {
        auto *made =
            new Installed{std::make_unique<PlatformHost>(app), std::make_unique<WebKitLayer>()};
        browser_install(made->host.get(), made->layer.get());
        return made;
    }();
    return *i;
}

void browser_dispatch(platform::App &app, platform::Invocation &inv) {
    installed(app);
    // Window objects belong to the UI thread: the calling view is taken here.
    void *calling_view = app.native_main_window().web_view;
    platform::Responder responder = inv.responder;
    // Run here, on the UI thread, in the order the calls came: a command only decodes its
    // arguments and queues its work behind the UI thread's FIFO, so a mouse-up can never run
    // before its mouse-down, as it could when each command started on a worker of its own.
    browser_command(inv.name, inv.args, calling_view, [responder](BrowserReply r) {
        if (r.ok) {
            responder.resolve(std::move(r.value));
        } else {
            responder.reject(r.value.get<std::string>());
        }
    });
}

}  // namespace

platform::CommandTable browser_commands() {
    platform::CommandTable table;
    for (std::string_view name : browser_command_names()) {
        table.push_back({std::string(name), browser_dispatch});
    }
    return table;
}

}  // namespace quellmoth::browser
