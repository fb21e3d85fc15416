#include "platform/plugins/builtin.h"

namespace quellmoth::platform::plugins {
namespace {

Plugin named(const char *name) {
    Plugin p;
    p.name = name;
    return p;
}

}  // namespace

Plugin process_plugin() {
    return named("process");
}
Plugin os_plugin() {
    return named("os");
}
Plugin opener_plugin() {
    return named("opener");
}
Plugin fs_plugin() {
    return named("fs");
}
Plugin clipboard_plugin() {
    return named("clipboard-manager");
}

}  // namespace quellmoth::platform::plugins
