// The native browser bound to the desktop framework: the entry through which the application's
// command dispatcher hands over the nine browser commands.
#pragma once

#include "platform/app.h"

namespace quellmoth::browser {

// Handles inv when its name is a browser command and returns true; false for any other name.
// UI thread (where the framework delivers every call). The command's task runs on the app's
// task runtime; it posts its work to the UI thread and answers inv's responder, later.
bool browser_dispatch(platform::App &app, platform::Invocation &inv);

}  // namespace quellmoth::browser
