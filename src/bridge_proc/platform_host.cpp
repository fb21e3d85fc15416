#include "src/bridge_proc/platform_host.h"

#include "platform/log.h"

namespace quellmoth::bridge_proc {

BridgeHost platform_bridge_host(
    platform::App &app,
    std::function<std::vector<std::string>(const std::vector<std::string> &)> mask) {
    BridgeHost host;
    platform::App *target = &app;
    host.emit = [target](std::string_view event, const nlohmann::ordered_json &payload) {
        target->emit(std::string(event), platform::Json(payload));
    };
    host.log = [](LogLevel level, const std::string &message) {
        platform::log(
            level == LogLevel::Error ? platform::LogLevel::Error : platform::LogLevel::Info,
            "quellmoth_lib::bridge_proc", message);
    };
    host.mask = std::move(mask);
    return host;
}

}  // namespace quellmoth::bridge_proc
