#pragma once

#include <string>
#include <vector>

namespace quellmoth::lib {

// What stands in the log for a hidden value; it tells nothing of what it replaces.
inline constexpr const char *kMask = "[masked]";

// The masked form of an argument list, the only form in which arguments reach the log: the
// query and fragment of an argument (everything after its first "?" or "#") is masked, as is
// the value of a token option, given as the next argument ("--token T", "--session-token T")
// or inline ("--token=T").
std::vector<std::string> mask_args(const std::vector<std::string> &args);

// A list in its debug form: ["a", "b"], each item quoted and escaped.
std::string debug_list(const std::vector<std::string> &items);

}  // namespace quellmoth::lib
