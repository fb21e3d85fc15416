#pragma once

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace quellmoth::platform {

// The paths the file-system commands may touch: files and folders the user dropped onto the
// main window, each folder with everything below it. Paths are kept resolved (no symbolic
// link, no "." or ".."), and a path is checked after resolving it the same way, so neither a
// link inside a dropped folder nor ".." leads out. Any thread.
class FsScope {
  public:
    // Adds a dropped path (resolved now); a path that cannot be resolved is not added.
    void allow(const std::string &path);
    // The resolved form of `path` when it lies in the scope, else "forbidden path: {path}".
    Result<std::string> check(const std::string &path) const;
    // Checks `path` and opens its resolved form beneath the dropped path it lies in
    // (open_beneath), so that a folder swapped for a link after the check leads nowhere.
    // `path` is the checked path; `fd` is -1 with `error` the system's errno when the open
    // failed. A path outside the scope is "forbidden path: {path}".
    struct Opened {
        std::string path;
        int fd = -1;
        int error = 0;
    };
    Result<Opened> open(const std::string &path, int flags) const;
    // Where a path to be changed (written, created, removed, renamed) lies, taken as the page
    // wrote it: absolute, no "." or ".." part, no link anywhere on it, the folder it names
    // opened beneath the dropped path it lies in (open_beneath). `dir` is that folder (O_PATH)
    // and `name` the last part, for the *at calls; for the dropped path itself `dir` is -1
    // and only `root` is set (its folder is outside the scope). `error` is the open's errno.
    struct Placed {
        std::string path;
        std::string root;
        int dir = -1;
        std::string name;
        int error = 0;
        Placed() = default;
        Placed(Placed &&o) noexcept;
        Placed &operator=(Placed &&) = delete;
        ~Placed();
        bool is_root() const { return path == root; }
        // The status of the placed path itself (a link as a link); 0 or the errno.
        int stat(struct ::stat *st) const;
    };
    Result<Placed> place(const std::string &path) const;
    std::vector<std::string> allowed() const;

  private:
    // The dropped path `path` lies in and its resolved form.
    Result<std::pair<std::string, std::string>> locate(const std::string &path) const;
    mutable std::mutex mu_;
    std::vector<std::string> allowed_;
};

// Whether `path` is `root` or lies below it, comparing whole path components ("/a/bc" is not
// below "/a/b"). Both are absolute and resolved.
bool path_within(const std::string &root, const std::string &path);

// Opens `path` at or below `root` (both absolute and resolved: no link, no "." or "..") one
// component at a time without following a symbolic link anywhere, the root's own components
// included: openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it, else a
// chain of O_NOFOLLOW openat calls. `flags` apply to the last component (O_CLOEXEC and
// O_NOFOLLOW are added). Returns the descriptor, or -1 with errno set (ELOOP for a link,
// EXDEV for a path outside the root).
enum class OpenMethod { Best, OpenatChain };
int open_beneath(const std::string &root, const std::string &path, int flags,
                 OpenMethod method = OpenMethod::Best);

}  // namespace quellmoth::platform
