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

#include "bridge/base/keeper.h"
#include "bridge/base/private_file.h"
#include "bridge/base/random.h"

namespace {

const char kHex[] = "0123456789abcdef";
const char kPrefix[] = "qlm-run-";
const size_t kPrefixLen = sizeof kPrefix - 1;
const size_t kTagLen = 8;
const size_t kPathMax = 4096;

char g_tag[kTagLen + 1];  // empty while no lock is held
char g_lock_path[64];     // the lock file's name in the folder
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

// The folder the lock was taken in, held open so that the scripts are made in that very folder.
int g_dir_fd = -1;
char g_dir[kPathMax];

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

// One private folder of the agent's, chosen once per temporary folder: the shared name under
// the trusted parent when that is a real folder of this user's with mode 0700 (made so when
// missing), else a folder made with mkdtemp beside it for the rest of the process.
struct private_folder {
    const char *name;       // under a temporary folder
    const char *home_name;  // under the profile's .quellmoth
    char asked[kPathMax];   // the temporary folder the choice was made for
    char base[kPathMax - 64];
    char chosen[kPathMax];
    bool fallback;  // the shared name was refused: a folder of our own is used
};

const char *private_folder_path(private_folder *f) {
    const char *tmp = tmpdir_path();
    char parent[kPathMax - 64];
    bool in_home = false;
    if (!private_parent_dir(parent, sizeof parent, &in_home)) {
        std::snprintf(f->chosen, sizeof f->chosen, "%s/quellmoth-unavailable/none", tmp);
        return f->chosen;
    }
    const char *name = in_home ? f->home_name : f->name;
    if (std::strcmp(f->asked, tmp) != 0 || std::strcmp(f->base, parent) != 0) {
        if (std::strcmp(f->asked, tmp) != 0 && std::strcmp(parent, tmp) != 0) {
            // Another user could swap the scripts or the folder runs start in for their own.
            std::fprintf(stderr,
                         "temporary folder %s can be changed by other users \xE2\x80\x94 %s is "
                         "made in %s\n",
                         tmp, name, parent);
        }
        std::snprintf(f->asked, sizeof f->asked, "%s", tmp);
        std::snprintf(f->base, sizeof f->base, "%s", parent);
        f->chosen[0] = '\0';
        f->fallback = false;
    }
    if (!f->fallback) {
        std::snprintf(f->chosen, sizeof f->chosen, "%s/%s", f->base, name);
        // Made again whenever it went missing (temporary folders get cleaned).
        if (private_dir_make(f->chosen) == 0) return f->chosen;
        // Someone else's folder, a link or one open to others: files planted there (a
        // .git/config, say) would run code through the commands run in it.
        std::fprintf(stderr,
                     "scratch folder %s is not private to this user \xE2\x80\x94 using a folder of "
                     "its own\n",
                     f->chosen);
        f->fallback = true;
        f->chosen[0] = '\0';
    }
    if (f->chosen[0] && private_dir_is_private(f->chosen)) return f->chosen;
    std::snprintf(f->chosen, sizeof f->chosen, "%s/%s-XXXXXX", f->base, name);
    if (!mkdtemp(f->chosen)) {
        std::snprintf(f->chosen, sizeof f->chosen, "%s/quellmoth-unavailable/none", f->base);
        return f->chosen;
    }
    chmod(f->chosen, 0700);
    return f->chosen;
}

}  // namespace

const char *run_scripts_dir() {
    static private_folder f = {"quellmoth-scripts", "run-scripts", "", "", "", false};
    return private_folder_path(&f);
}

const char *run_scratch_dir() {
    static private_folder f = {"quellmoth", "tmp", "", "", "", false};
    return private_folder_path(&f);
}

int run_scripts_claim() {
    if (g_lock_fd >= 0) return 0;
    const char *dir = run_scripts_dir();
    const int dfd = open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat dst;
    if (dfd < 0) return -1;
    if (fstat(dfd, &dst) != 0 || !private_dir_stat_is_private(&dst) ||
        std::strlen(dir) >= sizeof g_dir) {
        close(dfd);
        return -1;
    }
    for (int attempt = 0; attempt < 8; attempt++) {
        uint8_t rnd[kTagLen / 2];
        if (random_bytes(rnd, sizeof rnd) != 0) break;
        char tag[kTagLen + 1];
        hex(tag, rnd, sizeof rnd);
        char name[64];
        std::snprintf(name, sizeof name, "%s%s.lock", kPrefix, tag);
        int fd = openat(dfd, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        // A sweep of another agent may have taken the unlocked file away in between: only a
        // lock on the file that still stands under the name counts.
        struct stat held, named;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 ||
            fstatat(dfd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || held.st_ino != named.st_ino ||
            held.st_dev != named.st_dev) {
            close(fd);
            continue;
        }
        g_lock_fd = fd;
        g_dir_fd = dfd;
        std::memcpy(g_tag, tag, sizeof tag);
        std::snprintf(g_lock_path, sizeof g_lock_path, "%s", name);
        std::snprintf(g_dir, sizeof g_dir, "%s", dir);
        // Killed, the agent cannot delete them itself; the keeper does.
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%s%s", kPrefix, tag);
        keeper_clean_files(dfd, prefix);
        return 0;
    }
    close(dfd);
    return -1;
}

void run_scripts_release() {
    if (g_lock_fd < 0) return;
    unlinkat(g_dir_fd, g_lock_path, 0);
    close(g_lock_fd);
    close(g_dir_fd);
    g_lock_fd = -1;
    g_dir_fd = -1;
    g_tag[0] = '\0';
    g_lock_path[0] = '\0';
    g_dir[0] = '\0';
}

void run_scripts_sweep() {
    const int dfd = g_dir_fd >= 0
                        ? fcntl(g_dir_fd, F_DUPFD_CLOEXEC, 3)
                        : open(run_scripts_dir(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0) return;
    DIR *d = fdopendir(dfd);
    if (!d) {
        close(dfd);
        return;
    }
    rewinddir(d);  // a copy of the held descriptor: its position is shared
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
    // The folder may have been cleaned away or the temporary folder changed: the lock moves to
    // the folder in use, so that the path typed names the file made below.
    const char *dir = run_scripts_dir();
    struct stat now, held;
    if (std::strcmp(dir, g_dir) != 0 || lstat(dir, &now) != 0 || fstat(g_dir_fd, &held) != 0 ||
        now.st_ino != held.st_ino || now.st_dev != held.st_dev) {
        run_scripts_release();
        if (run_scripts_claim() != 0) return -1;
    }
    // The typed line quotes the path with single quotes and stays ASCII.
    for (const char *p = g_dir; *p; p++) {
        if (static_cast<uint8_t>(*p) >= 0x80 || *p == '\'') return -1;
    }
    uint8_t rnd[4];
    if (random_bytes(rnd, sizeof rnd) != 0) return -1;
    char name[9];
    hex(name, rnd, sizeof rnd);
    int n = std::snprintf(path, cap, "%s/%s%s%s.sh", g_dir, kPrefix, g_tag, name);
    if (n < 0 || static_cast<size_t>(n) >= cap) return -1;
    return openat(g_dir_fd, path + std::strlen(g_dir) + 1,
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}
