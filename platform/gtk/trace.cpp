#include "platform/gtk/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/core/test_hooks.h"
#include "platform/log.h"

namespace quellmoth::platform::gtk {

bool trace_enabled() {
    static const bool on = test_hook(TestHook::trace) == "1";
    return on;
}

void trace(const std::string &line) {
    if (!trace_enabled()) return;
    std::fprintf(stderr, "quellmoth-trace: %s\n", escape_control(line).c_str());
    std::fflush(stderr);
}

void bench_ipc_arrival(const std::string &command) {
    static const bool on = test_hook(TestHook::bench_ipc) == "1";
    if (!on) return;
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const long long us = static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    std::fprintf(stderr, "quellmoth-ipc %lld %s\n", us, escape_control(command).c_str());
}

}  // namespace quellmoth::platform::gtk
