#include "bridge/base/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/toolpath.h"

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

const char *tmpdir_path() {
    static char dir[kPathMax - 64];
    const char *t = std::getenv("TMPDIR");
    if (!t || !*t) t = "/tmp";
    size_t n = std::strlen(t);
    while (n > 1 && t[n - 1] == '/') n--;
    if (n >= sizeof dir) {
        t = "/tmp";
        n = 4;
    }
    std::memcpy(dir, t, n);
    dir[n] = '\0';
    return dir;
}

bool private_path_is_trusted(const char *path) {
    char prefix[kPathMax];
    const size_t n = std::strlen(path);
    if (path[0] != '/' || n >= sizeof prefix) return false;
    for (size_t i = 1; i <= n; i++) {
        if (i < n && path[i] != '/') continue;
        std::memcpy(prefix, path, i);
        prefix[i] = '\0';
        struct stat st;
        if (lstat(prefix, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (st.st_uid != 0 && st.st_uid != geteuid()) return false;
        // Others may write here: only the sticky bit keeps them from renaming entries of ours.
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX)) return false;
    }
    struct stat root;
    return lstat("/", &root) == 0 && root.st_uid == 0 && !(root.st_mode & (S_IWGRP | S_IWOTH));
}

bool private_parent_dir(char *parent, size_t cap, bool *in_home) {
    char home[kPathMax] = "";
    const char *const candidates[] = {tmpdir_path(), "/tmp", home};
    for (size_t i = 0; i < 3; i++) {
        const char *profile = user_profile_dir();
        if (i == 2 && profile && *profile) {
            // Made only when it is needed: no temporary folder could be trusted.
            std::snprintf(home, sizeof home, "%s/.quellmoth", profile);
            private_dir_make(home);  // checked with the other candidates below
        }
        char resolved[PATH_MAX];
        if (!candidates[i][0] || !realpath(candidates[i], resolved) ||
            !private_path_is_trusted(resolved) || std::strlen(resolved) >= cap)
            continue;
        std::snprintf(parent, cap, "%s", resolved);
        *in_home = i == 2;
        return true;
    }
    return false;
}
