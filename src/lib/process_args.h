#pragma once

#include <string>
#include <vector>

namespace quellmoth::lib {

// The process arguments, the executable's path first, as the kernel recorded them.
std::vector<std::string> process_args();

}  // namespace quellmoth::lib
