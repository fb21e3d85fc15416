#pragma once

#include "platform/command.h"
#include "platform/context.h"

namespace quellmoth::context {

// The one capability: the plugin commands the main window's own pages may call, and the
// opener's URL scope. The file-system scope is filled at run time by drops onto the window.
platform::Capability main_window_capability();

}  // namespace quellmoth::context
