#include "src/lib/second_instance.h"

#include "platform/log.h"
#include "src/lib/mask.h"

namespace quellmoth::lib {

void on_second_instance(platform::App &app, const std::vector<std::string> &args,
                        const std::string &) {
    platform::log_info("quellmoth_lib",
                       "Forwarding secondary-instance arguments: " + debug_list(mask_args(args)));
    if (platform::Window *main = app.window(platform::kMainWindow)) {
        (void)main->show();
        (void)main->unminimize();
        (void)main->set_focus();
    }
}

}  // namespace quellmoth::lib
