#include "platform/updater/install.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/spawn_piped.h"
#include "platform/context.h"

extern char **environ;

namespace quellmoth::platform::updater {
namespace {

constexpr const char *kTar = "/usr/bin/tar";
constexpr size_t kTarMessageLimit = 4096;
// The package's layout beside the executable: the library the executable opens in the
// application role, and the resources with the package's version.
constexpr const char *kAppLibrary = "libquellmoth-app.so";
constexpr const char *kVersionFile = "resources/VERSION";

std::string parent_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string &path) {
    return path.substr(path.rfind('/') + 1);
}

// Runs tar to unpack the package open at `package_fd` (from its start) into `dir`; its error
// output is the failure text.
Status unpack(int package_fd, const std::string &dir) {
    if (lseek(package_fd, 0, SEEK_SET) != 0) return Status::err("cannot unpack the update: seek");
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return Status::err("cannot unpack the update: pipe");
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string a0 = "tar", a1 = "-xzf", a2 = "-", a3 = "-C", a4 = dir, a5 = "--no-same-owner",
                a6 = "--no-overwrite-dir";
    char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(),
                    a4.data(), a5.data(), a6.data(), nullptr};
    char *envp[] = {nullptr};
    pid_t pid = 0;
    const int rc = spawn_piped(&pid, kTar, argv, envp, null_fd, pipe_fds[1], package_fd);
    ::close(pipe_fds[1]);
    if (null_fd >= 0) ::close(null_fd);
    std::string message;
    char buf[512];
    ssize_t n = 0;
    while (rc == 0 && (n = ::read(pipe_fds[0], buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (message.size() < kTarMessageLimit) message.append(buf, static_cast<size_t>(n));
    }
    ::close(pipe_fds[0]);
    if (rc != 0) return Status::err(std::string("cannot unpack the update: ") + std::strerror(rc));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        return Status::err("cannot unpack the update: " +
                           (message.empty() ? std::string("tar failed") : message));
    }
    return {};
}

bool regular_nonempty(const std::string &path, struct stat *st) {
    return lstat(path.c_str(), st) == 0 && S_ISREG(st->st_mode) && st->st_size > 0;
}

// The first entry of the tree that is neither a regular file nor a folder, or "".
std::string first_odd_entry(const std::string &dir) {
    static thread_local std::string found;
    found.clear();
    nftw(
        dir.c_str(),
        [](const char *p, const struct stat *st, int type, FTW *) {
            if (type != FTW_F && type != FTW_D && type != FTW_DP) {
                found = p;
                return 1;
            }
            if (type == FTW_F && !S_ISREG(st->st_mode)) {
                found = p;
                return 1;
            }
            return 0;
        },
        16, FTW_PHYS);
    return found.empty() ? found : found.substr(dir.size() + 1);
}

// The whole file set before anything is swapped: an install missing a part, or with an empty
// one, would not start and would leave no way back.
Status check_unpacked(const std::string &dir, const std::string &executable,
                      const Version &version) {
    struct stat st {};
    const std::string exe = dir + "/" + executable;
    if (lstat(exe.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) == 0)
        return Status::err("the update package holds no executable \"" + executable + "\"");
    if (st.st_size == 0)
        return Status::err("the update package's executable \"" + executable + "\" is empty");
    if (!regular_nonempty(dir + "/" + kAppLibrary, &st))
        return Status::err(std::string("the update package holds no application library \"") +
                           kAppLibrary + "\" (or an empty one)");
    const std::string odd = first_odd_entry(dir);
    if (!odd.empty())
        return Status::err("the update package holds " + odd +
                           ", which is neither a file nor a folder");
    const std::string version_path = dir + "/" + kVersionFile;
    if (!regular_nonempty(version_path, &st) || st.st_size > 64)
        return Status::err(std::string("the update package holds no ") + kVersionFile);
    std::string text(static_cast<size_t>(st.st_size), '\0');
    const int fd = ::open(version_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const ssize_t n = fd >= 0 ? ::read(fd, text.data(), text.size()) : -1;
    if (fd >= 0) ::close(fd);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // The feed is not signed; the package is. A feed that announces an old package under a
    // new number must not get it installed.
    const auto inside = parse_version(text);
    if (!inside || compare_versions(*inside, version) != 0)
        return Status::err("the update package is version \"" + text.substr(0, 32) +
                           "\", not the announced " + version.text());
    return {};
}

long long now_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Starts the new install's executable once in its probe mode: it loads its library and exits.
// Its output (cut) is the failure text.
Status start_once(const std::string &install_dir, const std::string &executable) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return Status::err("cannot start the new version: pipe");
    std::string path = install_dir + "/" + executable;
    std::vector<std::string> env_text;
    for (char **e = environ; e && *e; e++) {
        if (std::strncmp(*e, kStartProbeEnvVar, std::strlen(kStartProbeEnvVar)) != 0)
            env_text.emplace_back(*e);
    }
    env_text.push_back(std::string(kStartProbeEnvVar) + "=1");
    std::vector<char *> envp;
    for (auto &e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    char *argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    const int rc = spawn_piped(&pid, path.c_str(), argv, envp.data(), pipe_fds[1], pipe_fds[1]);
    ::close(pipe_fds[1]);
    if (rc != 0) {
        ::close(pipe_fds[0]);
        return Status::err(std::string("the new version did not start: ") + std::strerror(rc));
    }
    std::string message;
    const long long until = now_ms() + kStartProbeTimeoutMs;
    bool timed_out = false;
    for (;;) {
        const long long left = until - now_ms();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        struct pollfd pfd = {pipe_fds[0], POLLIN, 0};
        const int r = poll(&pfd, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        char buf[512];
        const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (message.size() < kTarMessageLimit) message.append(buf, static_cast<size_t>(n));
    }
    ::close(pipe_fds[0]);
    if (timed_out) kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out) return Status::err("the new version did not start in time");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return Status::err("the new version did not start" +
                       (message.empty() ? std::string() : ": " + message));
}

// Puts `staging` in place of `install_dir`; afterwards `staging` names the old install.
Status swap_in(const std::string &staging, const std::string &install_dir) {
    if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, install_dir.c_str(), RENAME_EXCHANGE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS) {
        return Status::err("cannot replace " + install_dir + ": " + std::strerror(errno));
    }
    // A file system without the exchange: two renames, undone if the second fails.
    const std::string old = staging + ".old";
    if (rename(install_dir.c_str(), old.c_str()) != 0)
        return Status::err("cannot replace " + install_dir + ": " + std::strerror(errno));
    if (rename(staging.c_str(), install_dir.c_str()) != 0) {
        const int err = errno;
        rename(old.c_str(), install_dir.c_str());
        return Status::err("cannot replace " + install_dir + ": " + std::strerror(err));
    }
    rename(old.c_str(), staging.c_str());
    return {};
}

}  // namespace

void remove_tree(const std::string &path) {
    nftw(
        path.c_str(),
        [](const char *p, const struct stat *, int type, FTW *) {
            if (type == FTW_DP)
                rmdir(p);
            else
                unlink(p);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

Result<std::string> running_install_dir() {
    char buf[PATH_MAX];
    if (realpath("/proc/self/exe", buf) == nullptr)
        return Result<std::string>::err("cannot locate the running executable");
    return parent_of(buf);
}

Status install_package(int package_fd, const std::string &install_dir,
                       const std::string &executable, const Version &version) {
    std::string staging = parent_of(install_dir) + "/." + base_of(install_dir) + ".update-XXXXXX";
    if (mkdtemp(staging.data()) == nullptr) {
        return Status::err("cannot prepare the update beside " + install_dir + ": " +
                           std::strerror(errno));
    }
    // The new folder gets the old one's permissions (mkdtemp makes it private).
    struct stat st {};
    if (stat(install_dir.c_str(), &st) == 0) chmod(staging.c_str(), st.st_mode & 07777);
    Status s = unpack(package_fd, staging);
    if (s) s = check_unpacked(staging, executable, version);
    if (s) s = swap_in(staging, install_dir);
    if (s) {
        // `staging` now holds the old install: kept until the new one has started once.
        Status started = start_once(install_dir, executable);
        if (!started) {
            const Status back = swap_in(staging, install_dir);
            s = Status::err(started.error() +
                            (back ? "; the previous version was put back"
                                  : "; the previous version could not be put back (" +
                                        back.error() + "), it is kept in " + staging));
            if (!back) return s;
        }
    }
    remove_tree(staging);
    return s;
}

}  // namespace quellmoth::platform::updater
