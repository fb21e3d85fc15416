// The native browser bound to the desktop framework: the entry through which the application's
// command dispatcher hands over the nine browser commands.
#pragma once

#include "platform/app.h"

namespace quellmoth::browser {

// The nine browser commands as rows of the application's command table. Each is called on the
// UI thread (where the framework delivers every call), decodes its arguments there and queues its
// work on the UI thread in arrival order; the responder is answered later (at once for refused
// arguments).
platform::CommandTable browser_commands();

}  // namespace quellmoth::browser
