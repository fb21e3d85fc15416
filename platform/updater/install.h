#pragma once
// Installing a verified package on Linux: the package (a gzip tar of the install folder's
// contents: the executable, its library and resources/ with the package's VERSION) is unpacked
// beside the install folder, checked whole, and swapped in with one rename, so at every moment
// the folder holds a complete install, either the old one or the new one. The old install is
// kept beside it until the new executable has started once and loaded its library; when it
// does not, the old one is swapped back.

#include <string>

#include "platform/context.h"
#include "platform/result.h"

namespace quellmoth::platform::updater {

// The folder the running executable lives in (symbolic links resolved): the folder an update
// replaces.
Result<std::string> running_install_dir();

// Set for the one start that tries a new install: the executable loads its application
// library, finds its entry and exits 0 without opening a window.
constexpr const char *kStartProbeEnvVar = "QUELLMOTH_UPDATE_PROBE";
// How long that start may take before it counts as failed.
constexpr int kStartProbeTimeoutMs = 30000;

// Installs the package open at `package_fd` (read from its start). `executable` names the file
// the package must carry (the running executable's name);
// `version` is the version the feed announced, which the package's resources/VERSION (inside
// the signed package) must state.
Status install_package(int package_fd, const std::string &install_dir,
                       const std::string &executable, const Version &version);

// Removes a folder and everything below it; symbolic links are removed, never followed.
void remove_tree(const std::string &path);

}  // namespace quellmoth::platform::updater
