#pragma once

#include <string>
#include <vector>

namespace quellmoth {

// Builds the conventional argument vector (argv[0] the executable's path, then `forwarded`,
// then a null pointer), calls bridge_main and returns its result unchanged.
// `in_place`, when given, holds the process's own argument words that `forwarded` copies: the
// agent then parses those very words, so that it can blank secret values where
// /proc/<pid>/cmdline reads them.
int run_bridge(const std::vector<std::string> &forwarded, char **in_place = nullptr);

// The running executable's full path, or "quellmoth" when it cannot be read or is not UTF-8.
std::string bridge_argv0();

}  // namespace quellmoth
