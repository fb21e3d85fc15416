#pragma once

#include <optional>
#include <string>

namespace quellmoth::lib {

// Copies the shipped shell `source` to <profile>/.quellmoth/shell/sh (with the run bit)
// through "sh.<pid>.part" and a rename, unless the destination exists or the source is not
// shipped. The Info line to log, or none when nothing was attempted.
std::optional<std::string> provision_shell(const std::string &source, const std::string &profile);

}  // namespace quellmoth::lib
