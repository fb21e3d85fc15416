// The path commands: text operations on POSIX paths, done lexically. Nothing here touches the
// file system (resolve reads only the working folder), so a page learns nothing by them that it
// did not send, beyond the working folder.
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/core/core_plugins.h"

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
                  {"resolve", resolve}};
    return p;
}

}  // namespace quellmoth::platform
