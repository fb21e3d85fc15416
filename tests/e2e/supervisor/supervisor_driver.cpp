// Drives the application's bridge supervisor from outside a window: starts "<exe> bridge ARGS"
// as the daemon, prints every event as one JSON line on standard output and every log line on
// standard error, and takes commands on standard input: "kill", "spawn" (the same arguments
// again), "shutdown". End of input shuts down.
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "src/bridge_proc/bridge_supervisor.h"

using namespace quellmoth::bridge_proc;

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s EXECUTABLE [BRIDGE ARGS...]\n", argv[0]);
        return 64;
    }
    static std::mutex out_mu;
    BridgeHost host;
    host.executable = argv[1];
    host.emit = [](std::string_view event, const nlohmann::ordered_json &payload) {
        nlohmann::ordered_json line;
        line["event"] = event;
        line["payload"] = payload;
        std::lock_guard lock(out_mu);
        std::cout << line.dump() << std::endl;
    };
    host.log = [](LogLevel level, const std::string &message) {
        std::lock_guard lock(out_mu);
        std::cerr << (level == LogLevel::Error ? "[ERROR] " : "[INFO] ") << message << std::endl;
    };
    host.mask = [](const std::vector<std::string> &args) {
        std::vector<std::string> out = args;
        for (size_t i = 1; i < out.size(); ++i) {
            if (args[i - 1] == "--token") out[i] = "<masked>";
        }
        return out;
    };
    const std::vector<std::string> args(argv + 2, argv + argc);
    BridgeState state(std::move(host));
    auto spawn = [&] {
        auto result = bridge_spawn(state, args);
        std::lock_guard lock(out_mu);
        if (!result) {
            std::cout << nlohmann::ordered_json{{"spawnError", result.error()}}.dump() << std::endl;
        } else {
            std::cout << nlohmann::ordered_json{{"spawned", result.value()}}.dump() << std::endl;
        }
    };
    spawn();
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "kill") bridge_kill(state);
        if (command == "spawn") spawn();
        if (command == "shutdown") break;
    }
    shutdown_bridge(state);
    return 0;
}
