#include "platform/gtk/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log.h"

namespace quellmoth::platform::gtk {

bool trace_enabled() {
    static const bool on = [] {
        const char *v = std::getenv("QUELLMOTH_TEST_TRACE");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}

void trace(const std::string &line) {
    if (!trace_enabled()) return;
    std::fprintf(stderr, "quellmoth-trace: %s\n", escape_control(line).c_str());
    std::fflush(stderr);
}

}  // namespace quellmoth::platform::gtk
