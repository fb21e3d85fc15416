#include "bridge/base/landlock.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>

namespace {

// The kernel's structures and numbers, declared here: the installed headers may predate them.
struct ll_ruleset_attr {
    uint64_t handled_access_fs;
};
struct ll_path_beneath_attr {
    uint64_t allowed_access;
    int32_t parent_fd;
} __attribute__((packed));

const unsigned kCreateVersion = 1u << 0;
const int kRulePathBeneath = 1;

#ifndef SYS_landlock_create_ruleset
const long SYS_landlock_create_ruleset = 444;
const long SYS_landlock_add_rule = 445;
const long SYS_landlock_restrict_self = 446;
#endif

long ll_create(const ll_ruleset_attr *attr, size_t size, unsigned flags) {
    return syscall(SYS_landlock_create_ruleset, attr, size, flags);
}

}  // namespace

int landlock_abi() {
    long r = ll_create(nullptr, 0, kCreateVersion);
    return r > 0 ? static_cast<int>(r) : 0;
}

uint64_t landlock_known_rights(int abi) {
    if (abi <= 0) return 0;
    uint64_t rights = LL_MAKE_SYM * 2 - 1;  // the thirteen of the first ABI
    if (abi >= 2) rights |= LL_REFER;
    if (abi >= 3) rights |= LL_TRUNCATE;
    if (abi >= 5) rights |= LL_IOCTL_DEV;
    return rights;
}

int landlock_set_open(landlock_set *set) {
    set->fd = -1;
    set->handled = 0;
    const int abi = landlock_abi();
    if (abi == 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (abi < LANDLOCK_ABI_MIN) {
        errno = EPROTO;
        return -1;
    }
    ll_ruleset_attr attr = {landlock_known_rights(abi)};
    long fd = ll_create(&attr, sizeof attr, 0);
    if (fd < 0) return -1;
    set->fd = static_cast<int>(fd);
    set->handled = attr.handled_access_fs;
    return 0;
}

int landlock_set_allow(landlock_set *set, const char *path, uint64_t rights) {
    int fd = open(path, O_PATH | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? 1 : -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) rights &= LL_FILE_RIGHTS;
    ll_path_beneath_attr rule = {rights & set->handled, fd};
    long r = rule.allowed_access == 0
                 ? 0
                 : syscall(SYS_landlock_add_rule, set->fd, kRulePathBeneath, &rule, 0);
    int e = errno;
    close(fd);
    errno = e;
    return r == 0 ? 0 : -1;
}

void landlock_set_close(landlock_set *set) {
    if (set->fd >= 0) close(set->fd);
    set->fd = -1;
    set->handled = 0;
}

int landlock_enter(int fd) {
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return syscall(SYS_landlock_restrict_self, fd, 0) == 0 ? 0 : -1;
}
