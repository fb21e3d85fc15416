// How long browser_eval, browser_snapshot and browser_cookies wait for their answers, counted from
// the moment their UI-thread task has answered. Tests shorten them.
#pragma once

#include <chrono>

namespace quellmoth::browser {

struct WaitLimits {
    std::chrono::milliseconds eval{30000};
    std::chrono::milliseconds snapshot{10000};
    std::chrono::milliseconds cookies{10000};
};

WaitLimits &wait_limits();

}  // namespace quellmoth::browser
