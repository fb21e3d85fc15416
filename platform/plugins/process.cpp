// Restarting the application: the exit hooks run as for any exit, then the process becomes a
// new run of its own executable.
#include "platform/plugins/builtin.h"

namespace quellmoth::platform::plugins {

Plugin process_plugin(std::function<std::vector<std::string>()> restart_args) {
    Plugin p;
    p.name = "process";
    p.commands = {
        {"restart",
         [restart_args = std::move(restart_args)](App &app, Invocation &inv) {
             // No answer on success: the page goes with the process.
             if (!restart_args) return inv.responder.reject("restart is not configured");
             auto args = restart_args();
             app.restart(args);
             inv.responder.reject("restart failed");
         }},
    };
    return p;
}

}  // namespace quellmoth::platform::plugins
