#pragma once

#include <string>
#include <vector>

#include "platform/app.h"

namespace quellmoth::lib {

// The set-up hook: logging, the argument line, developer tools, the main-window check and
// shell provisioning. Fails only when logging cannot be started.
platform::Status setup_app(platform::App &app);

// True when any argument (the executable's path included) is exactly "-d", "--debug" or
// "--devtools".
bool devtools_flag(const std::vector<std::string> &args);

}  // namespace quellmoth::lib
