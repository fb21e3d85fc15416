// A browser host of the tests on the GLib main loop of the UI thread: tasks are queued on the
// default main context, the data folder is $XDG_DATA_HOME/com.quellmoth.desktop, and the test
// gives it its event emitter and its opener.
#pragma once

#include "browser/browser.h"

#include <glib.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace quellmoth::browser {

class GtkHost : public BrowserHost {
  public:
    using Emit = std::function<void(const std::string &event, nlohmann::json payload)>;
    using Open = std::function<void(const std::string &url)>;

    GtkHost(Emit emit, Open open);
    ~GtkHost() override;

    bool post_to_ui(std::function<void()> task) override;
    void emit(const std::string &event, nlohmann::json payload) override;
    std::optional<std::filesystem::path> app_data_dir() override;
    void open_external(const std::string &url) override;

    // The event loop has ended: later posts are refused, queued tasks are destroyed unrun.
    void shut_down();

  private:
    static gboolean run_task(gpointer data);
    static void drop_task(gpointer data);

    Emit emit_;
    Open open_;
    std::mutex mutex_;
    bool closed_ = false;
    std::set<GSource *> queued_;
};

}  // namespace quellmoth::browser
