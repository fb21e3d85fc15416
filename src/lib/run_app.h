#pragma once

#include "platform/app.h"

namespace quellmoth::lib {

// Assembles the application (plugins in their fixed order, the set-up hook, the bridge state,
// the command handler), builds the context and runs the event loop. The loop's end ends the
// process.
int run_app();

// What run_app builds the application from, for the process arguments `args`: the plugins in
// their fixed order with their command tables, the set-up hook, the bridge state and the
// application's own commands. Nothing runs until the application is built.
platform::Builder app_builder(const std::vector<std::string> &args);

// The run-event callback: at Exit the bridge child is shut down (up to 3 seconds).
void on_run_event(platform::App &app, const platform::RunEvent &event);

}  // namespace quellmoth::lib
