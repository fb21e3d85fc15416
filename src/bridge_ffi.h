#pragma once

#include <string>
#include <vector>

namespace quellmoth {

// Builds the conventional argument vector (argv[0] the executable's path, then `forwarded`,
// then a null pointer), calls bridge_main and returns its result unchanged.
int run_bridge(const std::vector<std::string> &forwarded);

// The running executable's full path, or "quellmoth" when it cannot be read or is not UTF-8.
std::string bridge_argv0();

}  // namespace quellmoth
