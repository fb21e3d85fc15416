#pragma once

#include <string>

#include "platform/result.h"

namespace quellmoth::platform {

// The user's profile folder: USERPROFILE when set (both sides of the program agree on it),
// else HOME.
Result<std::string> home_dir();

// $XDG_CONFIG_HOME (default ~/.config), $XDG_DATA_HOME (default ~/.local/share),
// $XDG_CACHE_HOME (default ~/.cache), $XDG_RUNTIME_DIR (no default), $TMPDIR (default /tmp).
Result<std::string> config_home();
Result<std::string> data_home();
Result<std::string> cache_home();
Result<std::string> runtime_dir();
std::string temp_dir();

// The running executable's folder (where libquellmoth-app.so and resources/ live).
Result<std::string> exe_dir();

// Folders of one application, keyed by its identifier.
class Paths {
  public:
    explicit Paths(std::string identifier) : identifier_(std::move(identifier)) {}
    Result<std::string> resource_dir() const;    // <exe dir>/resources
    Result<std::string> app_data_dir() const;    // $XDG_DATA_HOME/<identifier>
    Result<std::string> app_log_dir() const;     // <app data dir>/logs
    Result<std::string> app_config_dir() const;  // $XDG_CONFIG_HOME/<identifier>
    Result<std::string> app_cache_dir() const;   // $XDG_CACHE_HOME/<identifier>
    // Makes the data, config and cache folders private (make_private_dir); the first failure.
    Status make_app_dirs_private() const;
    // A resource file by its relative name, e.g. "busybox".
    Result<std::string> resolve_resource(const std::string &name) const;
    const std::string &identifier() const { return identifier_; }

  private:
    std::string identifier_;
};

// Creates `dir` and missing parents with `mode` for the new ones.
Status create_dirs(const std::string &dir, unsigned mode = 0755);

// Creates `dir` and missing parents 0700, and takes group and other access away from `dir`
// itself when an earlier run left it open: the folder holds what is the user's alone.
Status make_private_dir(const std::string &dir);

// Replaces `path` with `data` through "<path>.tmp" and a rename, mode `mode`.
Status write_file_atomic(const std::string &path, const std::string &data, unsigned mode = 0600);

}  // namespace quellmoth::platform
