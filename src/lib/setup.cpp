#include "src/lib/setup.h"

#include "platform/log.h"
#include "src/lib/work_area.h"

namespace quellmoth::lib {
namespace {

constexpr const char *kTarget = "quellmoth_lib";

}  // namespace

bool devtools_flag(const std::vector<std::string> &args) {
    for (const auto &a : args) {
        if (a == "-d" || a == "--debug" || a == "--devtools") return true;
    }
    return false;
}

platform::Status setup_app(platform::App &app) {
    if (platform::Window *main = app.window(platform::kMainWindow)) {
        auto visible = main->is_visible();
        if (visible && *visible) {
            (void)main->set_focus();
        } else {
            platform::log_info(kTarget,
                               "Main window still hidden after window-ready hooks; showing it");
            clamp_to_work_area(*main);
            (void)main->show();
            (void)main->set_focus();
        }
    }
    return {};
}

}  // namespace quellmoth::lib
