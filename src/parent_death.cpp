#include "src/parent_death.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace quellmoth {
namespace {

bool same_file(const std::string &a, const std::string &b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void end_with_parent_app() {
    const pid_t parent = ::getppid();
    if (parent <= 1) return;
    if (!same_file("/proc/" + std::to_string(parent) + "/exe", "/proc/self/exe")) return;
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) return;
    // The parent may have ended before the signal was armed: then no signal comes.
    if (::getppid() != parent) ::raise(SIGTERM);
}

}  // namespace quellmoth
