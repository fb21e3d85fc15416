#pragma once

#include <string>

namespace quellmoth::platform {

// The user's downloads folder: the desktop's own setting, else ~/Downloads (a setting that
// names the home folder itself counts as none).
std::string downloads_folder();

// A file name of its own in the downloads folder, created empty (0600) so that no other
// download can take it: "name.ext", then "name (1).ext", "name (2).ext" ... Only the last
// component of `suggested` is used; null, empty, "." or ".." give "download". The folder is
// made when it is missing.
std::string reserve_download_path(const char *suggested);

}  // namespace quellmoth::platform
