#include "src/lib/shell_provision.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"

namespace quellmoth::lib {
namespace {

std::string os_error(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

// Copies `from` to a new file `to` with mode 0755; the error text on failure.
std::optional<std::string> copy_file(const std::string &from, const std::string &to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return os_error(errno);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (out < 0) {
        const int err = errno;
        close(in);
        return os_error(err);
    }
    char buf[65536];
    std::optional<std::string> failure;
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failure = os_error(errno);
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                failure = os_error(errno);
                break;
            }
            done += w;
        }
        if (failure) break;
    }
    // The run bit regardless of the umask: the agent executes this file.
    if (!failure && fchmod(out, 0755) != 0) failure = os_error(errno);
    if (close(out) != 0 && !failure) failure = os_error(errno);
    close(in);
    return failure;
}

}  // namespace

std::optional<std::string> provision_shell(const std::string &source, const std::string &profile) {
    const std::string folder = profile + "/.quellmoth/shell";
    const std::string dest = folder + "/sh";
    const std::string part = folder + "/sh." + std::to_string(getpid()) + ".part";
    struct stat st {};
    if (stat(dest.c_str(), &st) == 0) return std::nullopt;
    if (stat(source.c_str(), &st) != 0) return std::nullopt;
    std::optional<std::string> failure;
    if (auto s = platform::create_dirs(folder, 0755); !s) {
        failure = s.error();
    } else if (auto err = copy_file(source, part)) {
        failure = *err;
    } else if (rename(part.c_str(), dest.c_str()) != 0) {
        failure = os_error(errno);
    }
    if (failure) {
        unlink(part.c_str());
        return "busybox shell provisioning skipped: " + *failure;
    }
    return "provisioned busybox shell -> " + dest;
}

}  // namespace quellmoth::lib
