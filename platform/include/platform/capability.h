#pragma once

#include <string>

#include "platform/context.h"
#include "platform/result.h"

namespace quellmoth::platform {

// Who sent an IPC call, as the web view reports it.
struct Caller {
    std::string window_label;
    bool top_frame = false;   // the window's top frame, not a frame inside its page
    bool app_origin = false;  // the page is the application's own content
};

// Whether `caller` may call the plugin command `command` (its IPC name) under `cap`. Refusals
// carry the framework's not-allowed text.
Status capability_check(const Capability &cap, const Caller &caller, const std::string &command);

// Whether `url` lies in the opener's URL scope of `cap`.
bool opener_url_allowed(const Capability &cap, const std::string &url);

}  // namespace quellmoth::platform
