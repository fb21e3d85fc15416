#include "gtk_host.h"

namespace quellmoth::browser {

namespace {

struct QueuedTask {
    GtkHost *host;
    GSource *source;
    std::function<void()> fn;
};

}  // namespace

GtkHost::GtkHost(Emit emit, Open open) : emit_(std::move(emit)), open_(std::move(open)) {}

GtkHost::~GtkHost() {
    shut_down();
}

bool GtkHost::post_to_ui(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    GSource *source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    auto *queued = new QueuedTask{this, source, std::move(task)};
    g_source_set_callback(source, run_task, queued, drop_task);
    queued_.insert(source);
    g_source_attach(source, nullptr);
    g_source_unref(source);  // the main context holds it from here
    return true;
}

gboolean GtkHost::run_task(gpointer data) {
    auto *queued = static_cast<QueuedTask *>(data);
    {
        std::lock_guard<std::mutex> lock(queued->host->mutex_);
        queued->host->queued_.erase(queued->source);
    }
    auto fn = std::move(queued->fn);
    queued->fn = nullptr;
    if (fn) fn();
    return G_SOURCE_REMOVE;
}

void GtkHost::drop_task(gpointer data) {
    // Also reached for a task that never ran: destroying it answers its command.
    auto *queued = static_cast<QueuedTask *>(data);
    {
        std::lock_guard<std::mutex> lock(queued->host->mutex_);
        queued->host->queued_.erase(queued->source);
    }
    delete queued;
}

void GtkHost::shut_down() {
    std::set<GSource *> pending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        for (GSource *s : queued_) g_source_ref(s);
        pending = queued_;
    }
    for (GSource *s : pending) {
        g_source_destroy(s);
        g_source_unref(s);
    }
}

void GtkHost::emit(const std::string &event, nlohmann::json payload) {
    if (emit_) emit_(event, std::move(payload));
}

std::optional<std::filesystem::path> GtkHost::app_data_dir() {
    const gchar *base = g_get_user_data_dir();
    if (!base || !*base) return std::nullopt;
    return std::filesystem::path(base) / "com.quellmoth.desktop";
}

void GtkHost::open_external(const std::string &url) {
    if (open_) open_(url);
}

}  // namespace quellmoth::browser
