#pragma once

#include "platform/app.h"

namespace quellmoth::lib {

// The web UI's own commands (not the plugins'): the simple ones, the bridge's and the native
// browser's. Names are matched exactly; the framework answers any other as not found.
platform::CommandTable app_commands();

}  // namespace quellmoth::lib
