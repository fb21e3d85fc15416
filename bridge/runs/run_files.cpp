#include "bridge/runs/run_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/random.h"

namespace {

const char kHex[] = "0123456789abcdef";
const char kPrefix[] = "qlm-run-";
const size_t kPrefixLen = sizeof kPrefix - 1;
const size_t kTagLen = 8;
const size_t kPathMax = 4096;

char g_tag[kTagLen + 1];  // empty while no lock is held
char g_lock_path[kPathMax];
int g_lock_fd = -1;

void hex(char *out, const uint8_t *bytes, size_t n) {
    for (size_t i = 0; i < n; i++) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 15];
    }
    out[2 * n] = '\0';
}

bool is_hex(const char *s, size_t n) {
    for (size_t i = 0; i < n; i++) {
        if (s[i] == '\0' || !std::strchr(kHex, s[i])) return false;
    }
    return true;
}

// "qlm-run-" + 16 hex + ".sh" (the first 8 are the owner's tag).
bool is_script_name(const char *name) {
    return std::strncmp(name, kPrefix, kPrefixLen) == 0 &&
           std::strlen(name) == kPrefixLen + 16 + 3 && is_hex(name + kPrefixLen, 16) &&
           std::strcmp(name + kPrefixLen + 16, ".sh") == 0;
}

// "qlm-run-" + 8 hex + ".lock".
bool is_lock_name(const char *name) {
    return std::strncmp(name, kPrefix, kPrefixLen) == 0 &&
           std::strlen(name) == kPrefixLen + kTagLen + 5 && is_hex(name + kPrefixLen, kTagLen) &&
           std::strcmp(name + kPrefixLen + kTagLen, ".lock") == 0;
}

bool ours(int dfd, const char *name, struct stat *st) {
    return fstatat(dfd, name, st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st->st_mode) &&
           st->st_uid == geteuid();
}

// Whether a live process holds the lock of `tag`. A missing lock file means its owner is gone
// (or never made one).
bool tag_is_live(int dfd, const char *tag) {
    if (g_tag[0] && std::strncmp(tag, g_tag, kTagLen) == 0) return true;
    char name[64];
    std::snprintf(name, sizeof name, "%s%.8s.lock", kPrefix, tag);
    int fd = openat(dfd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

// A private folder: a real folder (no link) of this user that nobody else may enter.
bool dir_is_private(const char *path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0700;
}

}  // namespace

const char *run_temp_dir() {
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

const char *run_scratch_dir() {
    static char base[kPathMax];    // the temporary folder the choice below was made for
    static char chosen[kPathMax];  // the folder in use
    static bool fallback = false;  // the shared name was refused: a folder of our own is used
    const char *tmp = run_temp_dir();
    if (std::strcmp(base, tmp) != 0) {
        std::snprintf(base, sizeof base, "%s", tmp);
        chosen[0] = '\0';
        fallback = false;
    }
    if (!fallback) {
        std::snprintf(chosen, sizeof chosen, "%s/quellmoth", tmp);
        // Made again whenever it went missing (temporary folders get cleaned).
        if (mkdir(chosen, 0700) == 0) chmod(chosen, 0700);
        if (dir_is_private(chosen)) return chosen;
        // Someone else's folder, a link or one open to others: files planted there (a
        // .git/config, say) would run code through the commands run in it.
        std::fprintf(stderr,
                     "scratch folder %s is not private to this user — using a folder of its own\n",
                     chosen);
        fallback = true;
        chosen[0] = '\0';
    }
    if (chosen[0] && dir_is_private(chosen)) return chosen;
    std::snprintf(chosen, sizeof chosen, "%s/quellmoth-XXXXXX", tmp);
    if (!mkdtemp(chosen)) {
        std::snprintf(chosen, sizeof chosen, "%s/quellmoth-unavailable/none", tmp);
        return chosen;
    }
    chmod(chosen, 0700);
    return chosen;
}

int run_scripts_claim() {
    if (g_lock_fd >= 0) return 0;
    const char *tmp = run_temp_dir();
    for (int attempt = 0; attempt < 8; attempt++) {
        uint8_t rnd[kTagLen / 2];
        if (random_bytes(rnd, sizeof rnd) != 0) return -1;
        char tag[kTagLen + 1];
        hex(tag, rnd, sizeof rnd);
        char path[kPathMax];
        int n = std::snprintf(path, sizeof path, "%s/%s%s.lock", tmp, kPrefix, tag);
        if (n < 0 || static_cast<size_t>(n) >= sizeof path) return -1;
        int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // A sweep of another agent may have taken the unlocked file away in between: only a
        // lock on the file that still stands under the name counts.
        struct stat held, named;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 || stat(path, &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            close(fd);
            continue;
        }
        g_lock_fd = fd;
        std::memcpy(g_tag, tag, sizeof tag);
        std::memcpy(g_lock_path, path, static_cast<size_t>(n) + 1);
        return 0;
    }
    return -1;
}

void run_scripts_release() {
    if (g_lock_fd < 0) return;
    unlink(g_lock_path);
    close(g_lock_fd);
    g_lock_fd = -1;
    g_tag[0] = '\0';
    g_lock_path[0] = '\0';
}

void run_scripts_sweep() {
    DIR *d = opendir(run_temp_dir());
    if (!d) return;
    int dfd = dirfd(d);
    while (struct dirent *de = readdir(d)) {
        struct stat st;
        if (is_script_name(de->d_name)) {
            if (ours(dfd, de->d_name, &st) && !tag_is_live(dfd, de->d_name + kPrefixLen))
                unlinkat(dfd, de->d_name, 0);
        } else if (is_lock_name(de->d_name) && ours(dfd, de->d_name, &st) &&
                   !tag_is_live(dfd, de->d_name + kPrefixLen)) {
            // Unlinked while held, so that no one takes it in between.
            int fd = openat(dfd, de->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(dfd, de->d_name, 0);
            if (fd >= 0) close(fd);
        }
    }
    closedir(d);
}

int run_script_create(char *path, size_t cap) {
    if (!g_tag[0]) return -1;
    const char *tmp = run_temp_dir();
    // The typed line quotes the path with single quotes and stays ASCII.
    for (const char *p = tmp; *p; p++) {
        if (static_cast<uint8_t>(*p) >= 0x80 || *p == '\'') return -1;
    }
    uint8_t rnd[4];
    if (random_bytes(rnd, sizeof rnd) != 0) return -1;
    char name[9];
    hex(name, rnd, sizeof rnd);
    int n = std::snprintf(path, cap, "%s/%s%s%s.sh", tmp, kPrefix, g_tag, name);
    if (n < 0 || static_cast<size_t>(n) >= cap) return -1;
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}
