// The path commands: text operations on POSIX paths, done lexically, and the base folders
// (the user's XDG folders and the application's own). Nothing here touches the file system
// (resolve reads only the working folder), so a page learns nothing by them that it did not
// send, beyond the working folder and where the base folders are.
#include <glib.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.h"
#include "platform/core/core_plugins.h"
#include "platform/paths.h"

namespace quellmoth::platform {
namespace {

// "." and ".." worked out, repeated and trailing separators dropped; "" is ".". A relative path
// keeps the ".." that climb above its start; an absolute one stops at "/".
std::string normalize(const std::string &path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out.empty() ? "." : out;
}

std::string dirname(const std::string &path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

std::string basename(const std::string &path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p == "/") return "";
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The extension without its dot; "" for none and for a name that only starts with a dot.
std::string extname(const std::string &path) {
    const std::string name = basename(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
}

using TextFn = std::string (*)(const std::string &);

CommandFn on_path(TextFn fn) {
    return [fn](App &, Invocation &inv) {
        auto path = arg_string(inv, "path");
        if (!path) return inv.responder.reject(path.error());
        inv.responder.resolve(fn(*path));
    };
}

void basename_command(App &, Invocation &inv) {
    auto path = arg_string(inv, "path");
    if (!path) return inv.responder.reject(path.error());
    auto ext = arg_optional_string(inv, "ext");
    if (!ext) return inv.responder.reject(ext.error());
    std::string name = basename(*path);
    if (*ext && !(*ext)->empty() && name.size() > (*ext)->size() &&
        name.compare(name.size() - (*ext)->size(), (*ext)->size(), **ext) == 0)
        name.resize(name.size() - (*ext)->size());
    inv.responder.resolve(name);
}

void extname_command(App &, Invocation &inv) {
    auto path = arg_string(inv, "path");
    if (!path) return inv.responder.reject(path.error());
    const std::string ext = extname(*path);
    if (ext.empty()) return inv.responder.reject("the path has no extension: " + *path);
    inv.responder.resolve(ext);
}

void is_absolute(App &, Invocation &inv) {
    auto path = arg_string(inv, "path");
    if (!path) return inv.responder.reject(path.error());
    inv.responder.resolve(!path->empty() && (*path)[0] == '/');
}

// Joined with "/", a later absolute part starting over from itself.
std::string joined(const std::string &base, const std::vector<std::string> &parts) {
    std::string out = base;
    for (const auto &p : parts) {
        if (p.empty()) continue;
        if (p[0] == '/' || out.empty())
            out = p;
        else
            out += "/" + p;
    }
    return out;
}

void join(App &, Invocation &inv) {
    auto paths = arg_string_list(inv, "paths");
    if (!paths) return inv.responder.reject(paths.error());
    inv.responder.resolve(normalize(joined("", *paths)));
}

void resolve(App &, Invocation &inv) {
    auto paths = arg_string_list(inv, "paths");
    if (!paths) return inv.responder.reject(paths.error());
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return inv.responder.reject("cannot read the working folder");
    inv.responder.resolve(normalize(joined(cwd, *paths)));
}

// A folder of the user's XDG user-dirs list; none when it names none (GLib would give the home
// folder for an unset desktop folder: that is not the desktop).
Result<std::string> user_dir(GUserDirectory which) {
    const gchar *dir = g_get_user_special_dir(which);
    const gchar *home = g_get_home_dir();
    if (!dir || (home && std::string_view(dir) == home))
        return Result<std::string>::err("unknown path");
    return std::string(dir);
}

Result<std::string> below(const Result<std::string> &base, const char *name) {
    if (!base) return base;
    return *base + "/" + name;
}

// The base folders by the page's numbers (1 Audio ... 23 Template) and names.
struct BaseDirectory {
    const char *name;
    Result<std::string> (*resolve)(const Paths &);
};

const BaseDirectory kBaseDirectories[] = {
    {"Audio", [](const Paths &) { return user_dir(G_USER_DIRECTORY_MUSIC); }},
    {"Cache", [](const Paths &) { return cache_home(); }},
    {"Config", [](const Paths &) { return config_home(); }},
    {"Data", [](const Paths &) { return data_home(); }},
    {"LocalData", [](const Paths &) { return data_home(); }},
    {"Document", [](const Paths &) { return user_dir(G_USER_DIRECTORY_DOCUMENTS); }},
    {"Download", [](const Paths &) { return user_dir(G_USER_DIRECTORY_DOWNLOAD); }},
    {"Picture", [](const Paths &) { return user_dir(G_USER_DIRECTORY_PICTURES); }},
    {"Public", [](const Paths &) { return user_dir(G_USER_DIRECTORY_PUBLIC_SHARE); }},
    {"Video", [](const Paths &) { return user_dir(G_USER_DIRECTORY_VIDEOS); }},
    {"Resource", [](const Paths &p) { return p.resource_dir(); }},
    {"Temp", [](const Paths &) { return Result<std::string>(temp_dir()); }},
    {"AppConfig", [](const Paths &p) { return p.app_config_dir(); }},
    {"AppData", [](const Paths &p) { return p.app_data_dir(); }},
    {"AppLocalData", [](const Paths &p) { return p.app_data_dir(); }},
    {"AppCache", [](const Paths &p) { return p.app_cache_dir(); }},
    {"AppLog", [](const Paths &p) { return p.app_log_dir(); }},
    {"Desktop", [](const Paths &) { return user_dir(G_USER_DIRECTORY_DESKTOP); }},
    // $XDG_BIN_HOME is not set by most desktops; ~/.local/bin is where it points by default.
    {"Executable",
     [](const Paths &) {
         const char *bin = g_getenv("XDG_BIN_HOME");
         if (bin && bin[0] == '/') return Result<std::string>(std::string(bin));
         return below(below(home_dir(), ".local"), "bin");
     }},
    {"Font", [](const Paths &) { return below(data_home(), "fonts"); }},
    {"Home", [](const Paths &) { return home_dir(); }},
    {"Runtime", [](const Paths &) { return runtime_dir(); }},
    {"Template", [](const Paths &) { return user_dir(G_USER_DIRECTORY_TEMPLATES); }},
};

const BaseDirectory *base_directory(const Json &v) {
    if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        if (n >= 1 && n <= std::size(kBaseDirectories)) return &kBaseDirectories[n - 1];
    } else if (v.is_string()) {
        for (const auto &d : kBaseDirectories) {
            if (v.get<std::string>() == d.name) return &d;
        }
    }
    return nullptr;
}

// Whether `path` stays below the folder it is joined to: relative, without "..".
bool stays_below(const std::string &path) {
    if (path.empty()) return true;
    if (path[0] == '/' || path.find('\0') != std::string::npos) return false;
    const std::string n = normalize(path);
    return n != ".." && n.rfind("../", 0) != 0;
}

// The base folder, with the page's relative path below it when one is given.
void resolve_directory(App &app, Invocation &inv) {
    auto which = arg_json(inv, "directory");
    if (!which) return inv.responder.reject(which.error());
    const BaseDirectory *dir = base_directory(*which);
    if (!dir) {
        return inv.responder.reject(
            arg_error(inv, "directory", "expected a base directory number (1 to 23) or name"));
    }
    auto path = arg_optional_string(inv, "path");
    if (!path) return inv.responder.reject(path.error());
    if (*path && !stays_below(**path))
        return inv.responder.reject(arg_error(inv, "path", "expected a relative path below it"));
    auto base = dir->resolve(app.paths());
    if (!base) return inv.responder.reject(base.error());
    inv.responder.resolve(*path && !(*path)->empty() ? normalize(*base + "/" + **path) : *base);
}

}  // namespace

Plugin path_core_plugin() {
    Plugin p;
    p.name = "path";
    p.commands = {{"basename", basename_command},
                  {"dirname", on_path(dirname)},
                  {"extname", extname_command},
                  {"is_absolute", is_absolute},
                  {"join", join},
                  {"normalize", on_path(normalize)},
                  {"resolve", resolve},
                  {"resolve_directory", resolve_directory}};
    return p;
}

}  // namespace quellmoth::platform
