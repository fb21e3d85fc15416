// Reading the files the user dropped onto the window: their status and their bytes. Every path
// is checked against the drop scope first.
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs_scope.h"
#include "platform/plugins/builtin.h"

namespace quellmoth::platform::plugins {
namespace {

// A dropped file is read whole into one reply; past this it is refused rather than held in
// memory twice (bytes and their text form).
constexpr off_t kMaxReadBytes = 256 * 1024 * 1024;

std::string os_error(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

int64_t millis(const struct timespec &t) {
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The path argument, resolved inside the scope.
Result<std::string> scoped_path(App &app, const Invocation &inv) {
    auto path = arg_string(inv, "path");
    if (!path) return path;
    const FsScope *scope = app.try_state<FsScope>();
    if (!scope) return Result<std::string>::err("forbidden path: " + *path);
    return scope->check(*path);
}

void stat_command(App &app, Invocation &inv) {
    auto path = scoped_path(app, inv);
    if (!path) return inv.responder.reject(path.error());
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) {
        return inv.responder.reject("failed to get metadata of path: " + *path + ": " +
                                    os_error(errno));
    }
    ReplyJson info;
    info["isFile"] = S_ISREG(st.st_mode);
    info["isDirectory"] = S_ISDIR(st.st_mode);
    info["isSymlink"] = false;  // the scope hands out resolved paths only
    info["size"] = static_cast<uint64_t>(st.st_size);
    info["mtime"] = millis(st.st_mtim);
    info["atime"] = millis(st.st_atim);
    info["birthtime"] = nullptr;
    info["readonly"] = (st.st_mode & 0222) == 0;
    info["mode"] = static_cast<uint32_t>(st.st_mode);
    inv.responder.resolve(std::move(info));
}

void read_file_blocking(const std::string &path, const Responder &responder) {
    // The path was resolved by the scope check; a link put in its place since is not followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return responder.reject("failed to open file at path: " + path + ": " + os_error(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return responder.reject("failed to read file at path: " + path + ": not a regular file");
    }
    if (st.st_size > kMaxReadBytes) {
        ::close(fd);
        return responder.reject("failed to read file at path: " + path + ": file too large");
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return responder.reject("failed to read file at path: " + path + ": " + os_error(err));
        }
        if (static_cast<off_t>(bytes.size() + static_cast<size_t>(n)) > kMaxReadBytes) {
            ::close(fd);
            return responder.reject("failed to read file at path: " + path + ": file too large");
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    gchar *text = g_base64_encode(reinterpret_cast<const guchar *>(bytes.data()), bytes.size());
    std::string encoded(text);
    g_free(text);
    responder.resolve(std::move(encoded));
}

// Replies the file's bytes as base64 text; read on the blocking pool, off the UI thread.
void read_file_command(App &app, Invocation &inv) {
    auto path = scoped_path(app, inv);
    if (!path) return inv.responder.reject(path.error());
    Responder responder = inv.responder;
    if (!app.runtime().spawn_blocking(
            [path = *path, responder] { read_file_blocking(path, responder); })) {
        responder.reject("the task runtime is shutting down");
    }
}

}  // namespace

Plugin fs_plugin() {
    Plugin p;
    p.name = "fs";
    p.setup = [](App &app) {
        if (!app.try_state<FsScope>()) app.manage(std::make_shared<FsScope>());
        return Status{};
    };
    p.commands = {{"stat", stat_command}, {"read_file", read_file_command}};
    return p;
}

}  // namespace quellmoth::platform::plugins
