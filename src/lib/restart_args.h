#pragma once

#include <string>
#include <vector>

namespace quellmoth::lib {

// Whether an argument is a one-time sign-in link: a deep link to "/auth/login?" or
// "/auth/verify?", or a magic link ("https://" with "auth?token="). Used once, it is spent.
bool is_one_time_link(const std::string &arg);

// The arguments a restart runs with: `args` without its one-time sign-in links (and without a
// "-m" that only introduced one), so the new run does not offer a spent link again.
std::vector<std::string> restart_args(const std::vector<std::string> &args);

}  // namespace quellmoth::lib
