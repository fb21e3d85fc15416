// One thread that runs callbacks at their deadlines, so that a command waiting for an answer
// with a time limit holds no thread of its own.
#pragma once

#include <chrono>
#include <functional>

namespace quellmoth {

// Runs fn on the timer thread once delay has passed. fn must not block.
void run_after(std::chrono::milliseconds delay, std::function<void()> fn);

}  // namespace quellmoth
