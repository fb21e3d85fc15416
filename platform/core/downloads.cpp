#include "platform/downloads.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quellmoth::platform {

std::string downloads_folder() {
    const gchar *home = g_get_home_dir();
    const gchar *dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (dir && (!home || std::strcmp(dir, home) != 0)) return dir;
    gchar *fallback = g_build_filename(home ? home : g_get_tmp_dir(), "Downloads", nullptr);
    std::string out(fallback);
    g_free(fallback);
    return out;
}

std::string reserve_download_path(const char *suggested) {
    std::string base = "download";
    if (suggested && *suggested) {
        gchar *name = g_path_get_basename(suggested);
        base = name;
        g_free(name);
    }
    if (base == "." || base == ".." || base == G_DIR_SEPARATOR_S) base = "download";
    std::string dir = downloads_folder();
    g_mkdir_with_parents(dir.c_str(), 0700);
    const size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
    for (int n = 0; n < 10000; ++n) {
        std::string name = n == 0 ? base : stem + " (" + std::to_string(n) + ")" + ext;
        gchar *path = g_build_filename(dir.c_str(), name.c_str(), nullptr);
        std::string out(path);
        g_free(path);
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            close(fd);
            return out;
        }
        if (errno != EEXIST) return out;
    }
    return dir + G_DIR_SEPARATOR_S + base;
}

}  // namespace quellmoth::platform
