#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quellmoth::platform {
namespace {

std::string env(const char *name) {
    const char *v = std::getenv(name);
    return v ? v : "";
}

// An XDG base folder: the variable when it holds an absolute path, else HOME + fallback.
Result<std::string> xdg(const char *var, const char *fallback) {
    std::string v = env(var);
    if (!v.empty() && v[0] == '/') return v;
    std::string home = env("HOME");
    if (home.empty()) return Result<std::string>::err(std::string(var) + " and HOME are unset");
    return home + "/" + fallback;
}

Result<std::string> join(Result<std::string> base, const std::string &tail) {
    if (!base) return base;
    return *base + "/" + tail;
}

std::string errno_text(const std::string &what, int err) {
    return what + ": " + std::strerror(err) + " (os error " + std::to_string(err) + ")";
}

}  // namespace

Result<std::string> home_dir() {
    std::string v = env("USERPROFILE");
    if (v.empty()) v = env("HOME");
    if (v.empty()) return Result<std::string>::err("neither USERPROFILE nor HOME is set");
    return v;
}

Result<std::string> config_home() {
    return xdg("XDG_CONFIG_HOME", ".config");
}
Result<std::string> data_home() {
    return xdg("XDG_DATA_HOME", ".local/share");
}
Result<std::string> cache_home() {
    return xdg("XDG_CACHE_HOME", ".cache");
}

Result<std::string> runtime_dir() {
    std::string v = env("XDG_RUNTIME_DIR");
    if (v.empty() || v[0] != '/') return Result<std::string>::err("XDG_RUNTIME_DIR is unset");
    return v;
}

std::string temp_dir() {
    std::string v = env("TMPDIR");
    return v.empty() ? "/tmp" : v;
}

Result<std::string> exe_dir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return Result<std::string>::err(errno_text("cannot read /proc/self/exe", errno));
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return Result<std::string>::err("executable path has no folder");
    return path.substr(0, slash == 0 ? 1 : slash);
}

Result<std::string> Paths::resource_dir() const {
    return join(exe_dir(), "resources");
}
Result<std::string> Paths::app_data_dir() const {
    return join(data_home(), identifier_);
}
Result<std::string> Paths::app_log_dir() const {
    return join(app_data_dir(), "logs");
}
Result<std::string> Paths::app_config_dir() const {
    return join(config_home(), identifier_);
}
Result<std::string> Paths::app_cache_dir() const {
    return join(cache_home(), identifier_);
}

Status Paths::make_app_dirs_private() const {
    for (const auto &dir : {app_data_dir(), app_config_dir(), app_cache_dir()}) {
        if (!dir) return Status::err(dir.error());
        if (auto s = make_private_dir(*dir); !s) return s;
    }
    return {};
}

Result<std::string> Paths::resolve_resource(const std::string &name) const {
    // Resource names are fixed by the program, never by input; still, no climbing out.
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) {
        return Result<std::string>::err("invalid resource name");
    }
    return join(resource_dir(), name);
}

Status create_dirs(const std::string &dir, unsigned mode) {
    if (dir.empty()) return Status::err("empty folder path");
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        partial = dir.substr(0, pos);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) {
            return Status::err(errno_text("cannot create " + partial, errno));
        }
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return Status::err("not a folder: " + dir);
    }
    return {};
}

Status make_private_dir(const std::string &dir) {
    if (auto s = create_dirs(dir, 0700); !s) return s;
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) return Status::err(errno_text("cannot read " + dir, errno));
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
        return Status::err(errno_text("cannot restrict " + dir, errno));
    }
    return {};
}

Status write_file_atomic(const std::string &path, const std::string &data, unsigned mode) {
    const std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return Status::err(errno_text("cannot create " + tmp, errno));
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = errno;
            close(fd);
            unlink(tmp.c_str());
            return Status::err(errno_text("cannot write " + tmp, err));
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        int err = errno;
        unlink(tmp.c_str());
        return Status::err(errno_text("cannot write " + tmp, err));
    }
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        unlink(tmp.c_str());
        return Status::err(errno_text("cannot replace " + path, err));
    }
    return {};
}

}  // namespace quellmoth::platform
