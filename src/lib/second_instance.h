#pragma once

#include <string>
#include <vector>

#include "platform/app.h"

namespace quellmoth::lib {

// A second launch reached the running instance: logs its masked arguments and brings the
// main window to the front. The working directory is not used.
void on_second_instance(platform::App &app, const std::vector<std::string> &args,
                        const std::string &cwd);

}  // namespace quellmoth::lib
