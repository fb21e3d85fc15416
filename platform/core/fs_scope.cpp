#include "platform/fs_scope.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace quellmoth::platform {
namespace {

std::optional<std::string> resolve(const std::string &path) {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::nullopt;
    char *real = realpath(path.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
}

// `path` with repeated and trailing "/" dropped, when it is absolute with no "." or ".." part
// and no NUL; it is not resolved, so a link on it is found by the opens, not followed here.
std::optional<std::string> lexical(const std::string &path) {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::nullopt;
    std::string out;
    size_t at = 1;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        if (part == "." || part == "..") return std::nullopt;
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

// Whether the kernel has openat2; learnt from the first call.
std::atomic<bool> g_no_openat2{false};

int openat2_call(int dirfd, const char *path, int flags, uint64_t resolve) {
    struct open_how how {};
    how.flags = static_cast<uint64_t>(flags);
    how.resolve = resolve;
    return static_cast<int>(syscall(SYS_openat2, dirfd, path, &how, sizeof how));
}

// `rel` (components joined by "/", none empty, "." or "..") opened from `dirfd` one component
// at a time, each folder with O_NOFOLLOW, the last with `flags`. `dirfd` is not closed.
int openat_chain(int dirfd, std::string_view rel, int flags) {
    int at = dirfd;
    for (;;) {
        const size_t slash = rel.find('/');
        const std::string part(rel.substr(0, slash));
        if (part.empty() || part == "." || part == "..") {
            if (at != dirfd) ::close(at);
            errno = EINVAL;
            return -1;
        }
        const bool last = slash == std::string_view::npos;
        const int next = ::openat(at, part.c_str(),
                                  last ? flags : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        if (at != dirfd) ::close(at);
        if (next < 0 || last) {
            errno = err;
            return next;
        }
        at = next;
        rel.remove_prefix(slash + 1);
    }
}

// `rel` opened below `dirfd` with no link followed and no way above it.
int open_below(int dirfd, std::string_view rel, int flags, OpenMethod method) {
    if (method == OpenMethod::Best && !g_no_openat2.load()) {
        const std::string path(rel);
        const int fd = openat2_call(dirfd, path.c_str(), flags,
                                    RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
        // No openat2 here (or a filter refusing it): the chain does the same work.
        g_no_openat2.store(true);
    }
    return openat_chain(dirfd, rel, flags);
}

}  // namespace

int open_beneath(const std::string &root, const std::string &path, int flags, OpenMethod method) {
    flags |= O_CLOEXEC | O_NOFOLLOW;
    if (root.empty() || root[0] != '/' || !path_within(root, path)) {
        errno = EXDEV;
        return -1;
    }
    const int top = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return -1;
    const std::string_view root_rel = std::string_view(root).substr(1);
    const std::string_view below =
        path.size() == root.size()
            ? std::string_view()
            : std::string_view(path).substr(root.size() + (root == "/" ? 0 : 1));
    int fd;
    if (below.empty()) {
        // The dropped path itself (a file, or the folder).
        fd =
            root_rel.empty() ? ::openat(top, ".", flags) : open_below(top, root_rel, flags, method);
    } else {
        const int dir =
            root_rel.empty()
                ? ::dup(top)
                : open_below(top, root_rel, O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW, method);
        if (dir < 0) {
            const int err = errno;
            ::close(top);
            errno = err;
            return -1;
        }
        fd = open_below(dir, below, flags, method);
        const int err = errno;
        ::close(dir);
        errno = err;
    }
    const int err = errno;
    ::close(top);
    errno = err;
    return fd;
}

bool path_within(const std::string &root, const std::string &path) {
    if (path.compare(0, root.size(), root) != 0) return false;
    if (path.size() == root.size()) return true;
    return root == "/" || path[root.size()] == '/';
}

void FsScope::allow(const std::string &path) {
    auto real = resolve(path);
    if (!real) return;
    std::lock_guard lock(mu_);
    for (const auto &a : allowed_) {
        if (a == *real) return;
    }
    allowed_.push_back(*real);
}

Result<std::string> FsScope::check(const std::string &path) const {
    auto opened = locate(path);
    if (!opened) return Result<std::string>::err(opened.error());
    return opened->second;
}

Result<std::pair<std::string, std::string>> FsScope::locate(const std::string &path) const {
    auto real = resolve(path);
    if (real) {
        std::lock_guard lock(mu_);
        for (const auto &root : allowed_) {
            if (path_within(root, *real)) return std::make_pair(root, *real);
        }
    }
    return Result<std::pair<std::string, std::string>>::err("forbidden path: " + path);
}

Result<FsScope::Opened> FsScope::open(const std::string &path, int flags) const {
    auto where = locate(path);
    if (!where) return Result<Opened>::err(where.error());
    Opened out;
    out.path = where->second;
    out.fd = open_beneath(where->first, where->second, flags);
    out.error = out.fd < 0 ? errno : 0;
    return out;
}

FsScope::Placed::Placed(Placed &&o) noexcept
    : path(std::move(o.path)),
      root(std::move(o.root)),
      dir(o.dir),
      name(std::move(o.name)),
      error(o.error) {
    o.dir = -1;
}

FsScope::Placed::~Placed() {
    if (dir >= 0) ::close(dir);
}

int FsScope::Placed::stat(struct ::stat *st) const {
    if (is_root()) {
        const int fd = open_beneath(root, root, O_PATH);
        if (fd < 0) return errno;
        const int err = ::fstat(fd, st) != 0 ? errno : 0;
        ::close(fd);
        return err;
    }
    if (dir < 0) return error;
    return ::fstatat(dir, name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0 ? errno : 0;
}

Result<FsScope::Placed> FsScope::place(const std::string &path) const {
    const auto forbidden = [&] { return Result<Placed>::err("forbidden path: " + path); };
    auto clean = lexical(path);
    if (!clean) return forbidden();
    Placed out;
    {
        std::lock_guard lock(mu_);
        for (const auto &root : allowed_) {
            if (path_within(root, *clean)) {
                out.root = root;
                break;
            }
        }
    }
    if (out.root.empty()) return forbidden();
    out.path = *clean;
    if (out.is_root()) return out;
    const size_t slash = clean->rfind('/');
    out.name = clean->substr(slash + 1);
    const std::string folder = slash == 0 ? "/" : clean->substr(0, slash);
    out.dir = open_beneath(out.root, folder, O_PATH | O_DIRECTORY);
    out.error = out.dir < 0 ? errno : 0;
    return out;
}

std::vector<std::string> FsScope::allowed() const {
    std::lock_guard lock(mu_);
    return allowed_;
}

}  // namespace quellmoth::platform
