#include "platform/plugins/window_state.h"

#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include "platform/log.h"

namespace quellmoth::platform::plugins {
namespace {

constexpr const char *kTarget = "quellmoth_platform::window_state";

struct Store {
    WindowStateOptions options;
    std::mutex mu;
    nlohmann::ordered_json saved = nlohmann::ordered_json::object();
    std::string path;
};

void load(Store &s, App &app) {
    auto dir = app.paths().app_config_dir();
    if (!dir) return;
    s.path = *dir + "/" + s.options.file_name;
    std::ifstream in(s.path);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    // A damaged file is as good as none: the windows open at their configured geometry.
    if (parsed.is_object()) s.saved = std::move(parsed);
}

void record(Store &s, Window &w) {
    auto pos = w.outer_position();
    auto size = w.inner_size();
    std::lock_guard lock(s.mu);
    auto &entry = s.saved[w.label()];
    if (!entry.is_object()) entry = nlohmann::ordered_json::object();
    if ((s.options.flags & kStateSize) && size && size->width > 0 && size->height > 0) {
        entry["width"] = size->width;
        entry["height"] = size->height;
    }
    if ((s.options.flags & kStatePosition) && pos) {
        entry["x"] = pos->x;
        entry["y"] = pos->y;
    }
}

void save(Store &s) {
    std::string text;
    {
        std::lock_guard lock(s.mu);
        if (s.path.empty()) return;
        text = s.saved.dump(2);
    }
    const auto slash = s.path.rfind('/');
    if (auto st = make_private_dir(s.path.substr(0, slash)); !st) {
        log_error(kTarget, "cannot save window state: " + st.error());
        return;
    }
    if (auto st = write_file_atomic(s.path, text, 0644); !st) {
        log_error(kTarget, "cannot save window state: " + st.error());
    }
}

template <class T>
bool read_number(const nlohmann::ordered_json &entry, const char *key, T &out) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return false;
    const auto v = it->get<int64_t>();
    if (v < int64_t(std::numeric_limits<T>::min()) || v > int64_t(std::numeric_limits<T>::max())) {
        return false;
    }
    out = static_cast<T>(v);
    return true;
}

void restore(Store &s, Window &w) {
    nlohmann::ordered_json entry;
    {
        std::lock_guard lock(s.mu);
        auto it = s.saved.find(w.label());
        if (it == s.saved.end() || !it->is_object()) return;
        entry = *it;
    }
    uint32_t width = 0, height = 0;
    if ((s.options.flags & kStateSize) && read_number(entry, "width", width) &&
        read_number(entry, "height", height) && width > 0 && height > 0) {
        (void)w.set_size({width, height});
    }
    int32_t x = 0, y = 0;
    if ((s.options.flags & kStatePosition) && read_number(entry, "x", x) &&
        read_number(entry, "y", y)) {
        (void)w.set_position({x, y});
    }
}

}  // namespace

Plugin window_state_plugin(WindowStateOptions options) {
    auto store = std::make_shared<Store>();
    store->options = std::move(options);
    Plugin p;
    p.name = "window-state";
    p.setup = [store](App &app) {
        load(*store, app);
        return Status{};
    };
    p.on_window_ready = [store](App &, Window &w) { restore(*store, w); };
    p.on_event = [store](App &app, const RunEvent &e) {
        if (e.kind == RunEventKind::WindowClosing) {
            if (Window *w = app.window(e.window_label)) record(*store, *w);
            save(*store);
        } else if (e.kind == RunEventKind::Exit) {
            for (Window *w : app.windows()) record(*store, *w);
            save(*store);
        }
    };
    return p;
}

}  // namespace quellmoth::platform::plugins
