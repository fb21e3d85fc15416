// The native browser bound to the desktop framework: the entry through which the application's
// command dispatcher hands over the nine browser commands.
#pragma once

#include "platform/app.h"

namespace quellmoth::browser {

// The nine browser commands as rows of the application's command table. Each is called on the
// UI thread (where the framework delivers every call); its task runs on the app's task runtime,
// posts its work to the UI thread and answers the responder, later.
platform::CommandTable browser_commands();

}  // namespace quellmoth::browser
