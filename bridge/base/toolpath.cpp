#include "bridge/base/toolpath.h"

#include <sys/stat.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Always prepended, in this order, relative to the profile folder.
const char *const kManagedDirs[] = {
    ".quellmoth/tools/node_modules/.bin",
    ".quellmoth/tools/node",
    ".quellmoth/tools/venv/bin",
    ".quellmoth/tools/bin",
    ".local",
    ".local/bin",
};

// Added only when they exist as folders, in this order.
const char *const kUserDirs[] = {
    ".bun/bin",   ".deno/bin",       ".cargo/bin",     "go/bin",
    ".volta/bin", ".npm-global/bin", "npm-global/bin",
};

const size_t kUserPiecesMax = 2047;

bool g_tool_path_done = false;

bool is_dir(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Appends text of length n at *pos; false when it does not fit (one byte stays for the NUL).
bool put(char *out, size_t cap, size_t *pos, const char *text, size_t n) {
    if (n >= cap - *pos) return false;
    std::memcpy(out + *pos, text, n);
    *pos += n;
    out[*pos] = '\0';
    return true;
}

}  // namespace

const char *user_profile_dir() {
    const char *p = std::getenv("USERPROFILE");
    if (p && *p) return p;
    p = std::getenv("HOME");
    if (p && *p) return p;
    return nullptr;
}

long path_compose_tool_dirs(char *out, size_t cap, const char *profile, const char *old_path) {
    if (cap == 0) return -1;
    size_t pos = 0;
    out[0] = '\0';
    char dir[PATH_MAX];
    for (size_t i = 0; i < sizeof kManagedDirs / sizeof kManagedDirs[0]; i++) {
        int n = std::snprintf(dir, sizeof dir, "%s%s/%s", i ? ":" : "", profile, kManagedDirs[i]);
        if (n < 0 || static_cast<size_t>(n) >= sizeof dir ||
            !put(out, cap, &pos, dir, static_cast<size_t>(n)))
            return -1;
    }
    size_t pieces = 0;
    for (const char *sub : kUserDirs) {
        int n = std::snprintf(dir, sizeof dir, "%s/%s", profile, sub);
        if (n < 0 || static_cast<size_t>(n) >= sizeof dir || !is_dir(dir)) continue;
        if (pieces + static_cast<size_t>(n) + 1 > kUserPiecesMax) break;
        if (!put(out, cap, &pos, ":", 1) || !put(out, cap, &pos, dir, static_cast<size_t>(n)))
            return -1;
        pieces += static_cast<size_t>(n) + 1;
    }
    // The old PATH follows entry by entry; empty entries are dropped rather than carried over.
    const char *p = old_path ? old_path : "";
    while (*p) {
        const char *end = std::strchr(p, ':');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len > 0 && (!put(out, cap, &pos, ":", 1) || !put(out, cap, &pos, p, len))) return -1;
        p += len;
        if (*p == ':') p++;
    }
    return static_cast<long>(pos);
}

void path_prepend_tool_dirs() {
    if (g_tool_path_done) return;
    const char *profile = user_profile_dir();
    if (!profile) return;
    const char *old_path = std::getenv("PATH");
    size_t cap = (old_path ? std::strlen(old_path) : 0) + 8 * PATH_MAX + kUserPiecesMax + 64;
    char *path = static_cast<char *>(std::malloc(cap));
    if (!path) return;
    if (path_compose_tool_dirs(path, cap, profile, old_path) >= 0 && setenv("PATH", path, 1) == 0)
        g_tool_path_done = true;
    std::free(path);
}
