#include "bridge/base/paths.h"

#include <cstdio>
#include <cstdlib>

int config_dir(char *buf, size_t cap) {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    int n;
    // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and is ignored.
    if (xdg && xdg[0] == '/') {
        n = std::snprintf(buf, cap, "%s/quellmoth", xdg);
    } else {
        const char *home = user_profile_dir();
        if (!home) return -1;
        n = std::snprintf(buf, cap, "%s/.config/quellmoth", home);
    }
    return n < 0 || static_cast<size_t>(n) >= cap ? -1 : 0;
}

bool path_has_home_tilde(const char *path) {
    return path[0] == '~' && (path[1] == '\0' || path[1] == '/' || path[1] == '\\');
}

int path_expand_tilde(const char *path, const char *home, char *buf, size_t cap) {
    int n;
    int expanded = path_has_home_tilde(path) ? 1 : 0;
    if (!expanded) {
        n = std::snprintf(buf, cap, "%s", path);
    } else if (path[1] == '\\') {
        n = std::snprintf(buf, cap, "%s/%s", home, path + 2);
    } else {
        n = std::snprintf(buf, cap, "%s%s", home, path + 1);
    }
    return n < 0 || static_cast<size_t>(n) >= cap ? -1 : expanded;
}
