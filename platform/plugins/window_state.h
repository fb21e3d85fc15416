#pragma once

#include <cstdint>
#include <string>

#include "platform/app.h"

namespace quellmoth::platform::plugins {

// Which parts of a window's state are saved and restored.
enum WindowStateFlags : uint32_t {
    kStateSize = 1,
    kStatePosition = 2,
    kStateMaximized = 4,
    kStateVisible = 8,
    kStateDecorations = 16,
    kStateFullscreen = 32,
};

struct WindowStateOptions {
    uint32_t flags = kStateSize | kStatePosition;
    std::string file_name = ".window-state.json";  // in the application's config folder
};

// Restores each window's saved size and position when it is created and saves them (through
// a temporary file and a rename) when a window closes and when the application exits. Only the
// size and position flags are implemented; the application uses no other.
Plugin window_state_plugin(WindowStateOptions options = {});

}  // namespace quellmoth::platform::plugins
