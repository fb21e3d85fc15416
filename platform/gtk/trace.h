#pragma once

#include <string>

namespace quellmoth::platform::gtk {

// Test hook (platform/core/test_hooks.h), not a feature: with QUELLMOTH_TEST_TRACE=1 the backend
// writes one line per milestone (asset served, page loaded, devtools opened) to standard error,
// prefixed "quellmoth-trace: ", so GUI tests and benchmarks can observe a real run.
bool trace_enabled();
void trace(const std::string &line);

// Bench hook, not a feature: with QUELLMOTH_BENCH_IPC=1 the backend writes the monotonic time
// in microseconds at which each IPC call arrives ("quellmoth-ipc <us> <command>"), so a bench
// can take the time between a page's sequential calls, finer than the page's own clock.
void bench_ipc_arrival(const std::string &command);

}  // namespace quellmoth::platform::gtk
