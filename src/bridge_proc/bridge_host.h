#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quellmoth::bridge_proc {

enum class LogLevel { Info, Error };

// What the supervisor needs from the application: event emission to the web UI, the log, and
// the masked form of an argument list. The application binds these to its platform layer;
// tests bind them to recorders. Every member must be safe to call from any thread, and events
// must reach the web UI in the order they were emitted.
struct BridgeHost {
    // Emits one event with its JSON payload to every web view that listens.
    std::function<void(std::string_view event, const nlohmann::ordered_json &payload)> emit;
    // Writes one line under the target "quellmoth_lib::bridge_proc".
    std::function<void(LogLevel level, const std::string &message)> log;
    // Keeps one line of the daemon's output in a bounded file of its own, never in the
    // application's log: a chatty daemon would push the application's own lines out of it.
    std::function<void(const std::string &line)> output_log;
    // The masked form of an argument list, the only form in which arguments reach the log.
    std::function<std::vector<std::string>(const std::vector<std::string> &args)> mask;
    // The program the bridge runs as; empty means the running executable itself.
    std::string executable;
};

}  // namespace quellmoth::bridge_proc
