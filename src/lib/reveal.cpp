#include "src/lib/reveal.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <memory>

#include "platform/log.h"

namespace quellmoth::lib {
namespace {

constexpr const char *kTarget = "quellmoth_lib";

struct Reveal {
    std::vector<std::string> paths;
    std::function<void(platform::Status)> done;
};

std::string file_uri(const std::string &path) {
    gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string out = uri ? uri : "";
    g_free(uri);
    return out;
}

void open_folder(const Reveal &r) {
    const std::string uri = file_uri(reveal_folder(r.paths.front()));
    GError *error = nullptr;
    if (uri.empty() || !g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string text = error ? error->message : "cannot open the folder";
        if (error) g_error_free(error);
        return r.done(platform::Status::err(text));
    }
    r.done({});
}

void on_show_items(GObject *source, GAsyncResult *result, gpointer data) {
    std::unique_ptr<Reveal> r(static_cast<Reveal *>(data));
    GError *error = nullptr;
    GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
        g_variant_unref(reply);
        return r->done({});
    }
    platform::log_info(kTarget, std::string("No file manager answered (") +
                                    (error ? error->message : "no reply") +
                                    "); opening the folder instead");
    if (error) g_error_free(error);
    open_folder(*r);
}

void on_bus(GObject *, GAsyncResult *result, gpointer data) {
    std::unique_ptr<Reveal> r(static_cast<Reveal *>(data));
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_finish(result, &error);
    if (!bus) {
        if (error) g_error_free(error);
        return open_folder(*r);
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const auto &p : r->paths) g_variant_builder_add(&uris, "s", file_uri(p).c_str());
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems",
                           g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                           nullptr, on_show_items, r.release());
    g_object_unref(bus);
}

}  // namespace

std::string reveal_folder(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path;
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void reveal_in_file_manager(const std::vector<std::string> &paths,
                            std::function<void(platform::Status)> done) {
    if (paths.empty()) return done(platform::Status::err("no path given"));
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new Reveal{paths, std::move(done)});
}

}  // namespace quellmoth::lib
