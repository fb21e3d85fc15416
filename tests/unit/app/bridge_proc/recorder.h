#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "src/bridge_proc/bridge_host.h"

namespace quellmoth::bridge_proc::testing {

// Records what the supervisor emits and logs, in order; shared with the daemons' threads,
// which may outlive a test's state.
struct Recorder {
    struct Event {
        std::string name;
        nlohmann::ordered_json payload;
    };
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Event> events;
    std::vector<std::string> logs;
    std::vector<std::string> output_logs;

    static std::shared_ptr<Recorder> make() { return std::make_shared<Recorder>(); }

    static BridgeHost host(const std::shared_ptr<Recorder> &rec, std::string executable) {
        BridgeHost host;
        host.emit = [rec](std::string_view name, const nlohmann::ordered_json &payload) {
            {
                std::lock_guard lock(rec->mu);
                rec->events.push_back({std::string(name), payload});
            }
            rec->cv.notify_all();
        };
        host.log = [rec](LogLevel level, const std::string &message) {
            std::lock_guard lock(rec->mu);
            rec->logs.push_back((level == LogLevel::Error ? "ERROR " : "INFO ") + message);
        };
        host.output_log = [rec](const std::string &line) {
            std::lock_guard lock(rec->mu);
            rec->output_logs.push_back(line);
        };
        host.mask = [](const std::vector<std::string> &args) {
            std::vector<std::string> out = args;
            for (size_t i = 1; i < out.size(); ++i) {
                if (args[i - 1] == "--token") out[i] = "***";
            }
            return out;
        };
        host.executable = std::move(executable);
        return host;
    }

    // The exit event's code of a generation (the outer optional: whether it came in time).
    std::optional<std::optional<int>> wait_exit(
        uint64_t generation, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mu);
        std::optional<std::optional<int>> code;
        cv.wait_for(lock, timeout, [&] {
            for (const auto &e : events) {
                if (e.name == "bridge-exit" && e.payload["generation"] == generation) {
                    code = e.payload["code"].is_null()
                               ? std::nullopt
                               : std::optional<int>(e.payload["code"].get<int>());
                    return true;
                }
            }
            return false;
        });
        return code;
    }

    // Output lines of a generation in order; fails the test when one came after its exit.
    std::vector<std::string> lines(uint64_t generation) {
        std::lock_guard lock(mu);
        std::vector<std::string> out;
        bool exited = false;
        for (const auto &e : events) {
            if (e.payload["generation"] != generation) continue;
            if (e.name == "bridge-exit") exited = true;
            if (e.name == "bridge-output") {
                if (exited) out.push_back("<output after exit>");
                out.push_back(e.payload["line"].get<std::string>());
            }
        }
        return out;
    }

    std::vector<std::string> log_lines() {
        std::lock_guard lock(mu);
        return logs;
    }

    std::vector<std::string> output_log_lines() {
        std::lock_guard lock(mu);
        return output_logs;
    }
};

}  // namespace quellmoth::bridge_proc::testing
