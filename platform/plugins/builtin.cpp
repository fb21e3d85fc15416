#include "platform/plugins/builtin.h"

namespace quellmoth::platform::plugins {
namespace {

Plugin named(const char *name) {
    Plugin p;
    p.name = name;
    return p;
}

}  // namespace

Plugin os_plugin() {
    return named("os");
}

}  // namespace quellmoth::platform::plugins
