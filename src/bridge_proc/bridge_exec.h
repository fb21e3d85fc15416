#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace quellmoth::bridge_proc {

using platform::Result;

// The reply of `bridge_exec`; `stdout` and `stderr` are lossy UTF-8 of what the child wrote.
struct BridgeExecResult {
    std::optional<int32_t> code;
    std::string stdout_text;
    std::string stderr_text;
};

// {"code", "stdout", "stderr"}, in this order.
nlohmann::ordered_json to_json(const BridgeExecResult &result);

// The refusal of an argument list whose first element is not allow-listed, or none.
std::optional<std::string> bridge_exec_refusal(const std::vector<std::string> &args);

// What a finished child left: its exit code (none when it has none) and both outputs.
struct BridgeExecOutput {
    std::optional<int32_t> code;
    std::string out;
    std::string err;
};

// A child that has not finished after this long is killed and the call fails: the subcommands
// run here answer at once, and a hung one must not hold a blocking-pool thread for ever.
constexpr std::chrono::seconds BRIDGE_EXEC_LIMIT{60};

// Runs "bridge" and `args` in a child of `executable` (empty: the running executable) to its
// end, reading both outputs at the same time. Blocks; meant for the blocking pool.
Result<BridgeExecOutput> bridge_exec_blocking(const std::string &executable,
                                              const std::vector<std::string> &args,
                                              std::chrono::milliseconds limit = BRIDGE_EXEC_LIMIT);

// The whole command as the dispatcher's blocking task runs it: the allow-list check, the child,
// the reply. The JSON reply, or the error text.
Result<nlohmann::ordered_json> bridge_exec(const std::vector<std::string> &args,
                                           const std::string &executable = {});

}  // namespace quellmoth::bridge_proc
