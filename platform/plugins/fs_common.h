#pragma once

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/app.h"
#include "platform/fs_scope.h"

namespace quellmoth::platform::plugins {

// The system's error text as the file-system commands word it: "No such file or directory
// (os error 2)".
inline std::string fs_os_error(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

// The path argument `key` checked against the drop scope and opened beneath it as the reads
// open (resolved; fs.cpp), or placed as the changes take it (as written, no link; fs_write.cpp).
Result<FsScope::Opened> fs_scoped_open(App &app, const Invocation &inv, int flags);
Result<std::shared_ptr<FsScope::Placed>> fs_place_arg(App &app, const Invocation &inv,
                                                      const char *key);

// Runs `work` (which answers `responder`) on the blocking pool, off the UI thread; when the
// runtime is shutting down, closes `fd` (if any) and says so instead.
void fs_run_blocking(App &app, const Responder &responder, std::function<void()> work, int fd = -1);

// A file's status as stat and lstat answer it; `symlink` when it is a link.
ReplyJson fs_file_info(const struct stat &st, bool symlink);

// exists, lstat and read_dir of the drop scope (fs_listing.cpp).
void add_fs_listing_commands(CommandTable &table);

// The file-system writes (write_file, write_text_file, mkdir, remove, rename, truncate,
// copy_file) inside the drop scope; added to the fs plugin's table.
void add_fs_write_commands(CommandTable &table);

}  // namespace quellmoth::platform::plugins
