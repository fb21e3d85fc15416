// Reading the files the user dropped onto the window: their status and their bytes. Every path
// is checked against the drop scope and opened beneath the dropped path it lies in. The writes
// are fs_write.cpp's.
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs_scope.h"
#include "platform/plugins/builtin.h"
#include "platform/plugins/fs_common.h"

namespace quellmoth::platform::plugins {
namespace {

// A dropped file is read whole into one reply; past this it is refused rather than held in
// memory twice (bytes and their text form).
constexpr off_t kMaxReadBytes = 256 * 1024 * 1024;

int64_t millis(const struct timespec &t) {
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void stat_command(App &app, Invocation &inv) {
    auto opened = fs_scoped_open(app, inv, O_PATH);
    if (!opened) return inv.responder.reject(opened.error());
    struct stat st {};
    const int err = opened->fd < 0 ? opened->error : fstat(opened->fd, &st) != 0 ? errno : 0;
    if (opened->fd >= 0) ::close(opened->fd);
    if (err != 0) {
        return inv.responder.reject("failed to get metadata of path: " + opened->path + ": " +
                                    fs_os_error(err));
    }
    // The scope hands out resolved paths only: never a link.
    inv.responder.resolve(fs_file_info(st, false));
}

// Reads the opened file whole; `fd` is closed.
void read_file_blocking(const std::string &path, int fd, bool as_text, const Responder &responder) {
    struct stat st {};
    // Only regular files: a FIFO or a device would hold the thread (and a FIFO's open did not
    // wait, being non-blocking).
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
            return responder.reject("failed to read file at path: " + path + ": " +
                                    fs_os_error(err));
        }
        if (static_cast<off_t>(bytes.size() + static_cast<size_t>(n)) > kMaxReadBytes) {
            ::close(fd);
            return responder.reject("failed to read file at path: " + path + ": file too large");
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (as_text) {
        if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
            return responder.reject("failed to read file at path: " + path + ": not UTF-8 text");
        return responder.resolve(std::move(bytes));
    }
    gchar *text = g_base64_encode(reinterpret_cast<const guchar *>(bytes.data()), bytes.size());
    std::string encoded(text);
    g_free(text);
    responder.resolve(std::move(encoded));
}

// Replies the file's bytes as base64 text (read_file) or its UTF-8 text (read_text_file); read
// on the blocking pool, off the UI thread.
void read_command(App &app, Invocation &inv, bool as_text) {
    // Opened here, beneath the dropped path, without waiting on a FIFO's writer.
    auto opened = fs_scoped_open(app, inv, O_RDONLY | O_NONBLOCK);
    if (!opened) return inv.responder.reject(opened.error());
    if (opened->fd < 0) {
        return inv.responder.reject("failed to open file at path: " + opened->path + ": " +
                                    fs_os_error(opened->error));
    }
    Responder responder = inv.responder;
    const int fd = opened->fd;
    fs_run_blocking(
        app, responder,
        [path = opened->path, fd, as_text, responder] {
            read_file_blocking(path, fd, as_text, responder);
        },
        fd);
}

}  // namespace

Result<FsScope::Opened> fs_scoped_open(App &app, const Invocation &inv, int flags) {
    auto path = arg_string(inv, "path");
    if (!path) return Result<FsScope::Opened>::err(path.error());
    const FsScope *scope = app.try_state<FsScope>();
    if (!scope) return Result<FsScope::Opened>::err("forbidden path: " + *path);
    return scope->open(*path, flags);
}

void fs_run_blocking(App &app, const Responder &responder, std::function<void()> work, int fd) {
    if (app.runtime().spawn_blocking(std::move(work))) return;
    if (fd >= 0) ::close(fd);
    responder.reject("the task runtime is shutting down");
}

ReplyJson fs_file_info(const struct stat &st, bool symlink) {
    ReplyJson info;
    info["isFile"] = S_ISREG(st.st_mode);
    info["isDirectory"] = S_ISDIR(st.st_mode);
    info["isSymlink"] = symlink;
    info["size"] = static_cast<uint64_t>(st.st_size);
    info["mtime"] = millis(st.st_mtim);
    info["atime"] = millis(st.st_atim);
    info["birthtime"] = nullptr;
    info["readonly"] = (st.st_mode & 0222) == 0;
    info["mode"] = static_cast<uint32_t>(st.st_mode);
    return info;
}

Plugin fs_plugin() {
    Plugin p;
    p.name = "fs";
    p.setup = [](App &app) {
        if (!app.try_state<FsScope>()) app.manage(std::make_shared<FsScope>());
        return Status{};
    };
    p.commands = {
        {"stat", stat_command},
        {"read_file", [](App &app, Invocation &inv) { read_command(app, inv, false); }},
        {"read_text_file", [](App &app, Invocation &inv) { read_command(app, inv, true); }}};
    add_fs_listing_commands(p.commands);
    add_fs_write_commands(p.commands);
    return p;
}

}  // namespace quellmoth::platform::plugins
