#pragma once

#include <string>
#include <vector>

namespace quellmoth::bridge_proc {

// The values of the bridge's secret options ("--token" of login, "-A" or "--session-token" of
// run mode) would be readable by every local user in the child's /proc/<pid>/cmdline. Each is
// taken off the command line and handed over in the child's environment instead, which only
// its own user can read: the option stays, with an empty value, which tells the agent to look
// there.
struct SecretHandOver {
    std::vector<std::string> args;  // the arguments with the secret values emptied
    std::vector<std::string> env;   // "NAME=value" entries for the child
};

SecretHandOver hand_over_secrets(const std::vector<std::string> &args);

}  // namespace quellmoth::bridge_proc
