// Ending and restarting the application: the exit hooks run as for any exit; a restart then
// makes the process a new run of its own executable.
#include <cstdint>

#include "platform/plugins/builtin.h"

namespace quellmoth::platform::plugins {

Plugin process_plugin(std::function<std::vector<std::string>()> restart_args) {
    Plugin p;
    p.name = "process";
    p.commands = {
        {"exit",
         [](App &app, Invocation &inv) {
             auto code = arg_optional_i64(inv, "code");
             if (!code) return inv.responder.reject(code.error());
             // An exit status is 8 bits on Linux: the page's -1 is 255, as a shell would show it.
             const int status = static_cast<int>(static_cast<uint8_t>(code->value_or(0)));
             inv.responder.resolve(nullptr);
             app.exit(status);
         }},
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
