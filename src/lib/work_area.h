#pragma once

#include "platform/app.h"

namespace quellmoth::lib {

// The plugin "window-work-area": fits every created window into a monitor's work area and
// shows it.
platform::Plugin window_work_area_plugin();

// The window-ready hook: fits the window whose label it carries, then shows it.
void fit_window_on_ready(platform::App &app, platform::Window &window);

// Moves and shrinks the window so that its outer rectangle lies inside the work area of the
// monitor it overlaps most (the primary monitor when it overlaps none). Leaves a window that
// already fits, or whose geometry cannot be read, alone.
void clamp_to_work_area(platform::Window &window);

}  // namespace quellmoth::lib
