// Changing the files the user dropped onto the window: writing, creating folders, removing,
// renaming, truncating and copying. A path is taken as the page wrote it (absolute, no "." or
// ".."), never resolved, and every part of it is opened beneath the dropped path it lies in
// with no link followed (FsScope::place), so a write never leaves the dropped tree: a link on
// the way, even one into the tree, refuses the call. The dropped path itself can be written but
// not removed or renamed, since that changes the folder it sits in, which was not dropped.
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/fs_scope.h"
#include "platform/plugins/fs_common.h"

namespace quellmoth::platform::plugins {
namespace {

using Placed = FsScope::Placed;

// Deeper trees than this are not removed (each level holds a descriptor).
constexpr int kMaxRemoveDepth = 256;

// A boolean or a mode in the `options` object; absent is `fallback`.
bool option(const Invocation &inv, const char *key, bool fallback) {
    const auto it = inv.args.find("options");
    if (it == inv.args.end() || !it->is_object()) return fallback;
    const auto v = it->find(key);
    return v != it->end() && v->is_boolean() ? v->get<bool>() : fallback;
}

// The mode for a new file or folder: the page's permission bits, never set-id or sticky.
mode_t option_mode(const Invocation &inv, mode_t fallback) {
    const auto it = inv.args.find("options");
    if (it == inv.args.end() || !it->is_object()) return fallback;
    const auto v = it->find("mode");
    if (v == it->end() || !v->is_number_integer() || v->get<int64_t>() < 0) return fallback;
    return static_cast<mode_t>(v->get<int64_t>() & 0777);
}

// The errno of opening the placed path's folder, or 0.
int folder_error(const Placed &p) {
    return p.is_root() ? 0 : p.dir < 0 ? p.error : 0;
}

// Opens the placed path (it or its folder known to lie in the scope) for writing: a regular
// file only, so a FIFO or a device in the dropped tree neither blocks nor is written.
int open_for_write(const Placed &p, int flags, mode_t mode) {
    if (const int err = folder_error(p)) {
        errno = err;
        return -1;
    }
    // The dropped file itself is written only while it is there: it is not created anew.
    if (p.is_root() && (flags & O_EXCL)) {
        errno = EEXIST;
        return -1;
    }
    flags |= O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    const int fd = p.is_root() ? open_beneath(p.root, p.root, flags & ~(O_CREAT | O_EXCL))
                               : ::openat(p.dir, p.name.c_str(), flags, mode);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int write_all(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

struct WriteMode {
    bool append = false;
    bool create = true;
    bool create_new = false;
    mode_t mode = 0666;
};

// The errno of writing `bytes` to the placed path, or 0.
int write_placed(const Placed &p, const std::string &bytes, const WriteMode &m) {
    const int flags = (m.append ? O_APPEND : 0) | (m.create_new ? O_CREAT | O_EXCL : 0) |
                      (m.create ? O_CREAT : 0);
    const int fd = open_for_write(p, flags, m.mode);
    if (fd < 0) return errno;
    int err = !m.append && ::ftruncate(fd, 0) != 0 ? errno : 0;
    if (err == 0) err = write_all(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && err == 0) err = errno;
    return err;
}

void answer(const Responder &responder, int err, const std::string &what) {
    if (err == 0) return responder.resolve(nullptr);
    responder.reject(what + ": " + fs_os_error(err));
}

// The bytes of write_file: base64 text (as read_file answers) or an array of bytes.
Result<std::string> data_bytes(const Invocation &inv) {
    auto data = arg_json(inv, "data");
    if (!data) return Result<std::string>::err(data.error());
    if (data->is_string()) {
        gsize n = 0;
        const std::string text = data->get<std::string>();
        guchar *raw = g_base64_decode(text.c_str(), &n);
        std::string out(reinterpret_cast<const char *>(raw), n);
        g_free(raw);
        return out;
    }
    if (data->is_array()) {
        std::string out;
        out.reserve(data->size());
        for (const auto &b : *data) {
            if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
                return Result<std::string>::err(arg_error(inv, "data", "expected bytes"));
            out.push_back(static_cast<char>(b.get<int64_t>()));
        }
        return out;
    }
    return Result<std::string>::err(arg_error(inv, "data", "expected base64 text or bytes"));
}

void write_with(App &app, Invocation &inv, Result<std::string> bytes) {
    auto placed = fs_place_arg(app, inv, "path");
    if (!placed) return inv.responder.reject(placed.error());
    if (!bytes) return inv.responder.reject(bytes.error());
    WriteMode m;
    m.append = option(inv, "append", false);
    m.create = option(inv, "create", true);
    m.create_new = option(inv, "createNew", false);
    m.mode = option_mode(inv, 0666);
    Responder responder = inv.responder;
    fs_run_blocking(app, responder, [p = *placed, data = std::move(*bytes), m, responder] {
        answer(responder, write_placed(*p, data, m), "failed to write file at path: " + p->path);
    });
}

void write_file(App &app, Invocation &inv) {
    write_with(app, inv, data_bytes(inv));
}

void write_text_file(App &app, Invocation &inv) {
    write_with(app, inv, arg_string(inv, "data"));
}

// Every folder from the dropped one down to the placed path, created where missing, none of
// them a link.
int make_folders(const Placed &p, mode_t mode) {
    int at = open_beneath(p.root, p.root, O_PATH | O_DIRECTORY);
    if (at < 0) return errno;
    std::string rest = p.is_root() ? "" : p.path.substr(p.root == "/" ? 1 : p.root.size() + 1);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string part = rest.substr(0, slash);
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        if (::mkdirat(at, part.c_str(), mode) != 0 && errno != EEXIST) {
            const int err = errno;
            ::close(at);
            return err;
        }
        const int next = ::openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        ::close(at);
        if (next < 0) return err;
        at = next;
    }
    ::close(at);
    return 0;
}

void mkdir_command(App &app, Invocation &inv) {
    auto placed = fs_place_arg(app, inv, "path");
    if (!placed) return inv.responder.reject(placed.error());
    const Placed &p = **placed;
    const mode_t mode = option_mode(inv, 0777);
    int err;
    if (option(inv, "recursive", false))
        err = make_folders(p, mode);
    else if (p.is_root())
        err = EEXIST;
    else
        err = folder_error(p)                          ? folder_error(p)
              : ::mkdirat(p.dir, p.name.c_str(), mode) ? errno
                                                       : 0;
    answer(inv.responder, err, "failed to create directory at path: " + p.path);
}

// Removes what is inside the folder `name` of `dir`, links as links (never what they point
// at). Returns the first errno, or 0.
int remove_inside(int dir, const char *name, int depth) {
    if (depth > kMaxRemoveDepth) return ELOOP;
    const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR *d = ::fdopendir(fd);
    if (!d) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    int err = 0;
    while (err == 0) {
        errno = 0;
        const dirent *e = ::readdir(d);
        if (!e) {
            err = errno;
            break;
        }
        const std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        struct stat st {};
        if (::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            err = errno;
        } else if (S_ISDIR(st.st_mode)) {
            err = remove_inside(fd, entry.c_str(), depth + 1);
            if (err == 0 && ::unlinkat(fd, entry.c_str(), AT_REMOVEDIR) != 0) err = errno;
        } else if (::unlinkat(fd, entry.c_str(), 0) != 0) {
            err = errno;
        }
    }
    ::closedir(d);
    return err;
}

int remove_placed(const Placed &p, bool recursive) {
    if (p.is_root()) return EPERM;
    if (const int err = folder_error(p)) return err;
    struct stat st {};
    if (::fstatat(p.dir, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(p.dir, p.name.c_str(), 0) != 0 ? errno : 0;
    if (recursive) {
        if (const int err = remove_inside(p.dir, p.name.c_str(), 0)) return err;
    }
    return ::unlinkat(p.dir, p.name.c_str(), AT_REMOVEDIR) != 0 ? errno : 0;
}

void remove_command(App &app, Invocation &inv) {
    auto placed = fs_place_arg(app, inv, "path");
    if (!placed) return inv.responder.reject(placed.error());
    const bool recursive = option(inv, "recursive", false);
    Responder responder = inv.responder;
    fs_run_blocking(app, responder, [p = *placed, recursive, responder] {
        answer(responder, remove_placed(*p, recursive), "failed to remove path: " + p->path);
    });
}

void rename_command(App &app, Invocation &inv) {
    auto from = fs_place_arg(app, inv, "oldPath");
    if (!from) return inv.responder.reject(from.error());
    auto to = fs_place_arg(app, inv, "newPath");
    if (!to) return inv.responder.reject(to.error());
    const Placed &a = **from, &b = **to;
    int err = a.is_root() || b.is_root() ? EPERM
              : folder_error(a)          ? folder_error(a)
                                         : folder_error(b);
    if (err == 0 && ::renameat(a.dir, a.name.c_str(), b.dir, b.name.c_str()) != 0) err = errno;
    answer(inv.responder, err, "failed to rename old path: " + a.path + " to new path: " + b.path);
}

void truncate_command(App &app, Invocation &inv) {
    auto placed = fs_place_arg(app, inv, "path");
    if (!placed) return inv.responder.reject(placed.error());
    auto len = arg_optional_i64(inv, "len");
    if (!len) return inv.responder.reject(len.error());
    if (len->value_or(0) < 0)
        return inv.responder.reject(arg_error(inv, "len", "expected a length of 0 or more"));
    const int fd = open_for_write(**placed, 0, 0);
    int err = fd < 0 ? errno : ::ftruncate(fd, len->value_or(0)) != 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    answer(inv.responder, err, "failed to truncate file at path: " + (*placed)->path);
}

// The errno of copying the open file `from` (a regular file, closed here) to the placed path.
int copy_to(int from, const Placed &to) {
    struct stat st {};
    if (::fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(from);
        return EINVAL;
    }
    const int fd = open_for_write(to, O_CREAT, st.st_mode & 0777);
    int err = fd < 0 ? errno : ::ftruncate(fd, 0) != 0 ? errno : 0;
    char buf[65536];
    while (err == 0) {
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno != EINTR) err = errno;
            continue;
        }
        err = write_all(fd, buf, static_cast<size_t>(n));
    }
    ::close(from);
    if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
    return err;
}

// The source is read as read_file reads (FsScope::open), the copy written as a write is.
void copy_file(App &app, Invocation &inv) {
    auto from = arg_string(inv, "fromPath");
    if (!from) return inv.responder.reject(from.error());
    const FsScope *scope = app.try_state<FsScope>();
    if (!scope) return inv.responder.reject("forbidden path: " + *from);
    auto source = scope->open(*from, O_RDONLY | O_NONBLOCK);
    if (!source) return inv.responder.reject(source.error());
    auto to = fs_place_arg(app, inv, "toPath");
    if (!to || source->fd < 0) {
        if (source->fd >= 0) ::close(source->fd);
        if (!to) return inv.responder.reject(to.error());
        return answer(inv.responder, source->error, "failed to open file at path: " + source->path);
    }
    Responder responder = inv.responder;
    const int fd = source->fd;
    fs_run_blocking(
        app, responder,
        [fd, p = *to, from = source->path, responder] {
            answer(responder, copy_to(fd, *p),
                   "failed to copy file from path: " + from + ", to path: " + p->path);
        },
        fd);
}

}  // namespace

Result<std::shared_ptr<Placed>> fs_place_arg(App &app, const Invocation &inv, const char *key) {
    using R = Result<std::shared_ptr<Placed>>;
    auto path = arg_string(inv, key);
    if (!path) return R::err(path.error());
    const FsScope *scope = app.try_state<FsScope>();
    if (!scope) return R::err("forbidden path: " + *path);
    auto placed = scope->place(*path);
    if (!placed) return R::err(placed.error());
    return std::make_shared<Placed>(std::move(*placed));
}

void add_fs_write_commands(CommandTable &table) {
    table.push_back({"write_file", write_file});
    table.push_back({"write_text_file", write_text_file});
    table.push_back({"mkdir", mkdir_command});
    table.push_back({"remove", remove_command});
    table.push_back({"rename", rename_command});
    table.push_back({"truncate", truncate_command});
    table.push_back({"copy_file", copy_file});
}

}  // namespace quellmoth::platform::plugins
