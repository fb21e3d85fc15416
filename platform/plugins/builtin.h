#pragma once

#include "platform/app.h"

namespace quellmoth::platform::plugins {

// Plugins of the framework that the application adds in its fixed order. In this build they
// are registered by name only: their commands reach the web UI through the capability check,
// which grants none yet.
Plugin process_plugin();
Plugin os_plugin();
Plugin opener_plugin();
Plugin fs_plugin();
Plugin clipboard_plugin();

}  // namespace quellmoth::platform::plugins
