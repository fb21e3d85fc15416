#include "platform/fs_scope.h"

#include <climits>
#include <cstdlib>
#include <optional>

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

}  // namespace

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
    auto real = resolve(path);
    if (real) {
        std::lock_guard lock(mu_);
        for (const auto &root : allowed_) {
            if (path_within(root, *real)) return *real;
        }
    }
    return Result<std::string>::err("forbidden path: " + path);
}

std::vector<std::string> FsScope::allowed() const {
    std::lock_guard lock(mu_);
    return allowed_;
}

}  // namespace quellmoth::platform
