#pragma once

#include <string>

namespace quellmoth::platform::gtk {

// Test hook, not a feature: with QUELLMOTH_TEST_TRACE=1 the backend writes one line per
// milestone (asset served, page loaded, devtools opened) to standard error, prefixed
// "quellmoth-trace: ", so GUI tests and benchmarks can observe a real run.
bool trace_enabled();
void trace(const std::string &line);

}  // namespace quellmoth::platform::gtk
