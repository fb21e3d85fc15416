#pragma once

#include "platform/app.h"

namespace quellmoth::lib {

// Assembles the application (plugins in their fixed order, the set-up hook, the bridge state,
// the command handler), builds the context and runs the event loop. The loop's end ends the
// process.
int run_app();

// The run-event callback: at Exit the bridge child is shut down (up to 3 seconds).
void on_run_event(platform::App &app, const platform::RunEvent &event);

}  // namespace quellmoth::lib
