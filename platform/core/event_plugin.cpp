// Which events the main view's page listens to: only those are delivered to it.
#include "platform/app.h"
#include "platform/core/core_plugins.h"

namespace quellmoth::platform {
namespace {

constexpr size_t kMaxEventName = 256;

// Event names are lower kebab case, optionally with a "kind://" prefix.
bool valid_event_name(const std::string &name) {
    if (name.empty() || name.size() > kMaxEventName) return false;
    for (unsigned char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

Result<std::string> event_arg(const Invocation &inv) {
    auto event = arg_string(inv, "event");
    if (!event) return event;
    if (!valid_event_name(*event)) {
        return Result<std::string>::err(arg_error(
            inv, "event",
            "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
    }
    return event;
}

void listen(App &app, Invocation &inv) {
    auto event = event_arg(inv);
    if (!event) return inv.responder.reject(event.error());
    auto id = arg_u64(inv, "handler");
    if (!id) return inv.responder.reject(id.error());
    app.add_listener(*event, *id);
    inv.responder.resolve(*id);
}

void unlisten(App &app, Invocation &inv) {
    auto event = event_arg(inv);
    if (!event) return inv.responder.reject(event.error());
    auto id = arg_u64(inv, "eventId");
    if (!id) return inv.responder.reject(id.error());
    app.remove_listener(*event, *id);
    inv.responder.resolve(nullptr);
}

}  // namespace

Plugin event_core_plugin() {
    Plugin p;
    p.name = "event";
    p.commands = {{"listen", listen}, {"unlisten", unlisten}};
    return p;
}

}  // namespace quellmoth::platform
