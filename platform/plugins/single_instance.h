#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app.h"

namespace quellmoth::platform::plugins {

// Called on the UI thread of the running instance with a second process's arguments (its
// executable's path first) and working directory.
using SecondInstanceCallback =
    std::function<void(App &, const std::vector<std::string> &args, const std::string &cwd)>;

// Keeps one instance per user: the first process holds a lock and listens on a unix socket in
// $XDG_RUNTIME_DIR/<identifier>/; a later one hands over its working directory and arguments
// and exits 0 while plugins are set up, before any window exists. With `deep_link` on, the
// arguments go to the deep-link plugin before the callback runs.
Plugin single_instance_plugin(std::vector<std::string> args, SecondInstanceCallback callback,
                              bool deep_link = true);

}  // namespace quellmoth::platform::plugins
