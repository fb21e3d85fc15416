#pragma once
// Installing a verified package on Linux: the package (a gzip tar of the install folder's
// contents: the executable, its library and resources/) is unpacked beside the install folder
// and swapped in with one rename, so at every moment the folder holds a complete install,
// either the old one or the new one.

#include <string>

#include "platform/result.h"

namespace quellmoth::platform::updater {

// The folder the running executable lives in (symbolic links resolved): the folder an update
// replaces.
Result<std::string> running_install_dir();

// `executable` names the file the package must carry (the running executable's name).
Status install_package(const std::string &package, const std::string &install_dir,
                       const std::string &executable);

// Removes a folder and everything below it; symbolic links are removed, never followed.
void remove_tree(const std::string &path);

}  // namespace quellmoth::platform::updater
