#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app.h"
#include "src/bridge_proc/bridge_host.h"

namespace quellmoth::bridge_proc {

// The supervisor's host on the desktop layer: events through App::emit (one FIFO queue to
// the main web view, so a daemon's output stays ahead of its exit), log lines under the
// target "quellmoth_lib::bridge_proc", and the application's masked argument form. The App
// must outlive the daemons (the exit hook's shutdown_bridge sees to that).
BridgeHost platform_bridge_host(
    platform::App &app,
    std::function<std::vector<std::string>(const std::vector<std::string> &)> mask);

}  // namespace quellmoth::bridge_proc
