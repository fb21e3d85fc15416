// What is in the folders the user dropped onto the window: whether a path is there, a path's
// own status (a link as a link) and a folder's entries. exists and lstat take the path as
// written, as the changes do, so a missing file inside the scope is "false", not refused;
// read_dir opens the folder as the reads open a file.
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/plugins/fs_common.h"

namespace quellmoth::platform::plugins {
namespace {

void exists(App &app, Invocation &inv) {
    auto placed = fs_place_arg(app, inv, "path");
    if (!placed) return inv.responder.reject(placed.error());
    struct stat st {};
    const int err = (*placed)->stat(&st);
    if (err == 0) return inv.responder.resolve(true);
    if (err == ENOENT || err == ENOTDIR) return inv.responder.resolve(false);
    inv.responder.reject("failed to check path: " + (*placed)->path + ": " + fs_os_error(err));
}

void lstat(App &app, Invocation &inv) {
    auto placed = fs_place_arg(app, inv, "path");
    if (!placed) return inv.responder.reject(placed.error());
    struct stat st {};
    if (const int err = (*placed)->stat(&st)) {
        return inv.responder.reject("failed to get metadata of path: " + (*placed)->path + ": " +
                                    fs_os_error(err));
    }
    inv.responder.resolve(fs_file_info(st, S_ISLNK(st.st_mode)));
}

// The entries of the opened folder `fd` (closed here), each with what it is; a link is named
// as a link and not followed. A name that is not UTF-8 is shown with replacement characters.
void read_dir_blocking(const std::string &path, int fd, const Responder &responder) {
    DIR *d = ::fdopendir(fd);
    if (!d) {
        const int err = errno;
        ::close(fd);
        return responder.reject("failed to read directory at path: " + path + ": " +
                                fs_os_error(err));
    }
    ReplyJson entries = ReplyJson::array();
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        gchar *shown = g_utf8_make_valid(name.c_str(), static_cast<gssize>(name.size()));
        entries.push_back({{"name", shown},
                           {"isDirectory", S_ISDIR(st.st_mode)},
                           {"isFile", S_ISREG(st.st_mode)},
                           {"isSymlink", S_ISLNK(st.st_mode)}});
        g_free(shown);
    }
    ::closedir(d);
    responder.resolve(std::move(entries));
}

void read_dir(App &app, Invocation &inv) {
    auto opened = fs_scoped_open(app, inv, O_RDONLY | O_DIRECTORY);
    if (!opened) return inv.responder.reject(opened.error());
    if (opened->fd < 0) {
        return inv.responder.reject("failed to read directory at path: " + opened->path + ": " +
                                    fs_os_error(opened->error));
    }
    Responder responder = inv.responder;
    const int fd = opened->fd;
    fs_run_blocking(
        app, responder,
        [path = opened->path, fd, responder] { read_dir_blocking(path, fd, responder); }, fd);
}

}  // namespace

void add_fs_listing_commands(CommandTable &table) {
    table.push_back({"exists", exists});
    table.push_back({"lstat", lstat});
    table.push_back({"read_dir", read_dir});
}

}  // namespace quellmoth::platform::plugins
