#pragma once

#include "platform/app.h"

namespace quellmoth::lib {

// The handler of the web UI's own commands (not the plugins'). Returns false for a name it
// does not route, which the framework answers as not found.
bool dispatch_command(platform::App &app, platform::Invocation &inv);

}  // namespace quellmoth::lib
