#include "bridge/base/shells.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/toolpath.h"

namespace {

char g_shell_path[PATH_MAX];

const char *file_name(const char *path) {
    const char *name = path;
    for (const char *p = path; *p; p++) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    return name;
}

bool is_executable_file(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

const char *answer(const char *path) {
    std::snprintf(g_shell_path, sizeof g_shell_path, "%s", path);
    return g_shell_path;
}

// The first executable `name` in a PATH entry; empty entries are skipped (they would mean the
// current folder).
bool find_on_path(const char *name, char *out, size_t cap) {
    const char *p = std::getenv("PATH");
    if (!p) return false;
    while (*p) {
        const char *end = std::strchr(p, ':');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len > 0) {
            int n = std::snprintf(out, cap, "%.*s/%s", static_cast<int>(len), p, name);
            if (n > 0 && static_cast<size_t>(n) < cap && is_executable_file(out)) return true;
        }
        p += len;
        if (*p == ':') p++;
    }
    return false;
}

bool ends_with_nocase(const char *s, size_t len, const char *suffix) {
    size_t n = std::strlen(suffix);
    return len >= n && strncasecmp(s + len - n, suffix, n) == 0;
}

}  // namespace

int shell_wants_norc(const char *path) {
    const char *name = file_name(path);
    return strcasecmp(name, "bash") == 0 || strcasecmp(name, "bash.exe") == 0;
}

int shell_reads_startup_files(const char *path) {
    if (shell_wants_norc(path)) return 0;
    const char *name = file_name(path);
    if (strcasecmp(name, "sh") != 0 && strcasecmp(name, "dash") != 0) return 1;
    const char *env = std::getenv("ENV");
    return env && *env ? 1 : 0;
}

int shell_is_cmd(const char *path) {
    const char *name = file_name(path);
    return strcasecmp(name, "cmd") == 0 || strcasecmp(name, "cmd.exe") == 0;
}

int shell_is_git_bin_shim(const char *path, int (*exists)(const char *root, const char *rel)) {
    const char *slash = std::strrchr(path, '\\');
    if (!slash) return 0;
    size_t dir_len = static_cast<size_t>(slash - path);
    if (dir_len < 4 || !ends_with_nocase(path, dir_len, "\\bin") ||
        ends_with_nocase(path, dir_len, "\\usr\\bin"))
        return 0;
    char root[PATH_MAX];
    size_t root_len = dir_len - 4;
    if (root_len >= sizeof root) return 0;
    std::memcpy(root, path, root_len);
    root[root_len] = '\0';
    return exists(root, "git-bash.exe") && !exists(root, "usr\\bin\\bash.exe");
}

const char *shell_find(const char *shell) {
    path_prepend_tool_dirs();
    if (shell && *shell) return answer(shell);
    const char *configured = std::getenv("BRIDGE_SHELL");
    if (configured && *configured) return answer(configured);
    char found[PATH_MAX];
    if (find_on_path("bash", found, sizeof found)) return answer(found);
    if (find_on_path("sh", found, sizeof found)) return answer(found);
    const char *profile = user_profile_dir();
    if (profile) {
        int n = std::snprintf(found, sizeof found, "%s/.quellmoth/shell/sh", profile);
        if (n > 0 && static_cast<size_t>(n) < sizeof found && is_executable_file(found))
            return answer(found);
    }
    return answer("/bin/sh");
}
