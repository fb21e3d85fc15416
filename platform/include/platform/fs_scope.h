#pragma once

#include <mutex>
#include <string>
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
    std::vector<std::string> allowed() const;

  private:
    mutable std::mutex mu_;
    std::vector<std::string> allowed_;
};

// Whether `path` is `root` or lies below it, comparing whole path components ("/a/bc" is not
// below "/a/b"). Both are absolute and resolved.
bool path_within(const std::string &root, const std::string &path);

}  // namespace quellmoth::platform
