#include "src/lib/setup.h"

#include "platform/log.h"
#include "platform/plugins/log.h"
#include "src/lib/mask.h"
#include "src/lib/process_args.h"
#include "src/lib/shell_provision.h"
#include "src/lib/work_area.h"

namespace quellmoth::lib {
namespace {

constexpr const char *kTarget = "quellmoth_lib";
constexpr const char *kLogPackage = "quellmoth-platform-log";

}  // namespace

bool devtools_flag(const std::vector<std::string> &args) {
    for (const auto &a : args) {
        if (a == "-d" || a == "--debug" || a == "--devtools") return true;
    }
    return false;
}

platform::Status setup_app(platform::App &app) {
    platform::plugins::LogOptions log;
    log.level = platform::LogLevel::Info;
    if (auto s = app.add_plugin(platform::plugins::log_plugin(log)); !s) return s;
    platform::log_info(kTarget, std::string("Logging initialized with ") + kLogPackage + "!");

    const auto args = process_args();
    platform::log_info(kTarget, "🔍 CLI ARGS: " + debug_list(mask_args(args)));
    const bool devtools = devtools_flag(args);

    if (platform::Window *main = app.window(platform::kMainWindow)) {
        if (devtools) {
            platform::log_info(kTarget, "Opening devtools due to CLI flag");
            (void)main->open_devtools();
        }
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

    auto source = app.paths().resolve_resource("busybox");
    auto profile = platform::home_dir();
    if (source && profile) {
        if (auto line = provision_shell(*source, *profile)) platform::log_info(kTarget, *line);
    }
    return {};
}

}  // namespace quellmoth::lib
