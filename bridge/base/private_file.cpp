#include "bridge/base/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const size_t kPathMax = 4096;

// The path copied into buf to be cut up; false (ENAMETOOLONG) when it does not fit.
bool copy_path(char (&buf)[kPathMax], const char *path) {
    const int n = std::snprintf(buf, sizeof buf, "%s", path);
    if (n >= 0 && static_cast<size_t>(n) < sizeof buf) return true;
    errno = ENAMETOOLONG;
    return false;
}

}  // namespace

int private_dirs_make(const char *dir) {
    char buf[kPathMax];
    if (!copy_path(buf, dir)) return -1;
    for (char *p = buf + 1; *p; p++) {
        if (*p != '/') continue;
        *p = '\0';
        mkdir(buf, 0700);  // errors show up at the last step
        *p = '/';
    }
    if (mkdir(buf, 0700) != 0 && errno != EEXIST) return -1;
    return 0;
}

int private_parents_make(const char *path) {
    char buf[kPathMax];
    if (!copy_path(buf, path)) return -1;
    char *slash = std::strrchr(buf, '/');
    if (slash == nullptr || slash == buf) return 0;  // the current folder or the root
    *slash = '\0';
    return private_dirs_make(buf);
}

bool private_dir_stat_is_private(const struct stat *st) {
    return S_ISDIR(st->st_mode) && st->st_uid == geteuid() && (st->st_mode & 07777) == 0700;
}

bool private_dir_is_private(const char *dir) {
    struct stat st;
    return lstat(dir, &st) == 0 && private_dir_stat_is_private(&st);
}

int private_dir_make(const char *dir) {
    // Made by us just now: the umask may have taken bits we asked for.
    if (mkdir(dir, 0700) == 0) chmod(dir, 0700);
    if (private_dir_is_private(dir)) return 0;
    errno = EPERM;
    return -1;
}

int private_write_all(int fd, const void *data, size_t size) {
    const auto *p = static_cast<const unsigned char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int private_temp_open(const char *path, char *tmp, size_t tmp_size) {
    const int n = std::snprintf(tmp, tmp_size, "%s.tmp", path);
    if (n < 0 || static_cast<size_t>(n) >= tmp_size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    // A file left over from a crash keeps its old mode through O_CREAT.
    if (fchmod(fd, 0600) != 0) {
        const int e = errno;
        close(fd);
        unlink(tmp);
        errno = e;
        return -1;
    }
    return fd;
}

int private_temp_commit(const char *tmp, const char *path, bool ok) {
    if (ok && rename(tmp, path) == 0) return 0;
    const int e = errno;
    unlink(tmp);
    errno = e;
    return -1;
}

int private_file_write(const char *path, const void *data, size_t size) {
    char tmp[kPathMax + 8];
    const int fd = private_temp_open(path, tmp, sizeof tmp);
    if (fd < 0) return -1;
    bool ok = private_write_all(fd, data, size) == 0;
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    errno = e;
    return private_temp_commit(tmp, path, ok);
}
