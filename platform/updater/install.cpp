#include "platform/updater/install.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/spawn_piped.h"

namespace quellmoth::platform::updater {
namespace {

constexpr const char *kTar = "/usr/bin/tar";
constexpr size_t kTarMessageLimit = 4096;

std::string parent_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string &path) {
    return path.substr(path.rfind('/') + 1);
}

// Runs tar to unpack `package` into `dir`; its error output is the failure text.
Status unpack(const std::string &package, const std::string &dir) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return Status::err("cannot unpack the update: pipe");
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string a0 = "tar", a1 = "-xzf", a2 = package, a3 = "-C", a4 = dir, a5 = "--no-same-owner",
                a6 = "--no-overwrite-dir";
    char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(),
                    a4.data(), a5.data(), a6.data(), nullptr};
    char *envp[] = {nullptr};
    pid_t pid = 0;
    const int rc = spawn_piped(&pid, kTar, argv, envp, null_fd, pipe_fds[1]);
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

Status check_unpacked(const std::string &dir, const std::string &executable) {
    struct stat st {};
    const std::string exe = dir + "/" + executable;
    if (lstat(exe.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) == 0)
        return Status::err("the update package holds no executable \"" + executable + "\"");
    return {};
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

Status install_package(const std::string &package, const std::string &install_dir,
                       const std::string &executable) {
    std::string staging = parent_of(install_dir) + "/." + base_of(install_dir) + ".update-XXXXXX";
    if (mkdtemp(staging.data()) == nullptr) {
        return Status::err("cannot prepare the update beside " + install_dir + ": " +
                           std::strerror(errno));
    }
    // The new folder gets the old one's permissions (mkdtemp makes it private).
    struct stat st {};
    if (stat(install_dir.c_str(), &st) == 0) chmod(staging.c_str(), st.st_mode & 07777);
    Status s = unpack(package, staging);
    if (s) s = check_unpacked(staging, executable);
    if (s) s = swap_in(staging, install_dir);
    remove_tree(staging);
    return s;
}

}  // namespace quellmoth::platform::updater
