// The application's name and version, as the context holds them.
#include "platform/app.h"
#include "platform/core/core_plugins.h"

namespace quellmoth::platform {

Plugin app_core_plugin() {
    Plugin p;
    p.name = "app";
    p.commands = {
        {"version",
         [](App &app, Invocation &inv) { inv.responder.resolve(app.context().version.text()); }},
        {"name",
         [](App &app, Invocation &inv) { inv.responder.resolve(app.context().product_name); }},
    };
    return p;
}

}  // namespace quellmoth::platform
