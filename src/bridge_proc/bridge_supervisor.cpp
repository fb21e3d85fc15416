#include "src/bridge_proc/bridge_supervisor.h"

#include <sys/wait.h>

#include <thread>

#include "src/bridge_proc/bridge_command.h"
#include "src/bridge_proc/bridge_output.h"

namespace quellmoth::bridge_proc {

namespace {

using namespace std::chrono_literals;

constexpr auto KILL_POLL = 300ms;
constexpr auto READER_GRACE = 200ms;
constexpr auto SHUTDOWN_WAIT = 3000ms;

// A daemon's exit code as the web UI sees it: a daemon killed on request reports 1, as a
// terminated process does on the platform the web UI was written for; a death by any other
// signal has no code.
std::optional<int32_t> exit_code(std::optional<int> status, bool killed) {
    if (!status) return std::nullopt;
    if (WIFEXITED(*status)) return WEXITSTATUS(*status);
    if (killed && WIFSIGNALED(*status)) return 1;
    return std::nullopt;
}

std::string code_debug(std::optional<int32_t> code) {
    return code ? "Some(" + std::to_string(*code) + ")" : "None";
}

void log_line(const BridgeHost &host, LogLevel level, const std::string &message) {
    if (host.log) host.log(level, message);
}

// Everything a supervisor thread owns for the life of its daemon.
struct Daemon {
    std::shared_ptr<BridgeState::Shared> state;
    std::shared_ptr<const BridgeHost> host;
    pid_t pid;
    Receiver<Nothing> kill_rx;
    Sender<Nothing> exit_tx;
    std::unique_ptr<BridgeReaders> readers;
    uint64_t generation;
};

void supervise_bridge(Daemon d) {
    std::optional<int32_t> code;
    for (;;) {
        const ChildPoll state = poll_child(d.pid);
        if (state == ChildPoll::Ended) {
            code = exit_code(reap_child(d.pid), false);
            break;
        }
        if (state == ChildPoll::Failed) break;
        if (d.kill_rx.wait_for(KILL_POLL).end == End::timed_out) continue;
        bool killed = false;
        if (poll_child(d.pid) == ChildPoll::Running) {
            log_line(*d.host, LogLevel::Info,
                     "killing bridge daemon (gen " + std::to_string(d.generation) + ", pid " +
                         std::to_string(d.pid) + ")");
            kill_child_group(d.pid);
            killed = true;
        }
        code = exit_code(reap_child(d.pid), killed);
        break;
    }
    d.exit_tx.send(Nothing{});
    d.readers->finish(READER_GRACE);
    d.readers.reset();
    {
        std::lock_guard lock(d.state->running_mu);
        if (d.state->running && d.state->running->generation == d.generation) {
            d.state->running.reset();
        }
    }
    log_line(*d.host, LogLevel::Info,
             "bridge daemon exited (gen " + std::to_string(d.generation) + ", code " +
                 code_debug(code) + ")");
    nlohmann::ordered_json payload;
    payload["generation"] = d.generation;
    payload["code"] = code ? nlohmann::ordered_json(*code) : nlohmann::ordered_json(nullptr);
    try {
        d.host->emit("bridge-exit", payload);
    } catch (...) {
        // Nobody to tell; the daemon is gone either way.
    }
}

std::string joined(const std::vector<std::string> &args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ' ';
        out += args[i];
    }
    return out;
}

}  // namespace

BridgeState::BridgeState(BridgeHost host) : shared_(std::make_shared<Shared>()) {
    shared_->host = std::move(host);
}

BridgeState::~BridgeState() {
    std::optional<RunningBridge> record;
    {
        std::lock_guard lock(shared_->running_mu);
        record.swap(shared_->running);
    }
    // Dropping the record closes the kill channel: its supervisor kills the daemon.
}

Result<uint64_t> spawn_bridge(BridgeState &state, const std::vector<std::string> &args) {
    const auto &shared = state.shared();
    // The threads keep their own handle on the host so it outlives a state dropped at exit.
    auto host = std::shared_ptr<const BridgeHost>(shared, &shared->host);
    std::optional<Daemon> daemon;
    {
        std::lock_guard running_lock(shared->running_mu);
        if (shared->running) return Result<uint64_t>::err("bridge daemon already running");
        uint64_t generation;
        {
            std::lock_guard gen_lock(shared->last_generation_mu);
            generation = ++shared->last_generation;
        }
        auto command = build_bridge_command(shared->host.executable, args);
        if (!command) return Result<uint64_t>::err(command.error());
        auto started = start_bridge_child(*command);
        if (!started) return Result<uint64_t>::err(started.error());
        auto &child = *started;

        const auto masked = shared->host.mask ? shared->host.mask(args) : args;
        log_line(shared->host, LogLevel::Info,
                 "bridge daemon spawned (gen " + std::to_string(generation) + ", pid " +
                     std::to_string(child.pid) + "): bridge " + joined(masked));

        auto readers = std::make_unique<BridgeReaders>(host, generation, std::move(child.out),
                                                       std::move(child.err));
        auto [kill_tx, kill_rx] = one_shot<Nothing>();
        auto [gone_tx, gone_rx] = one_shot<Nothing>();
        shared->running = RunningBridge{std::move(kill_tx), std::move(gone_rx), generation};
        daemon = Daemon{
            shared,    host, child.pid, std::move(kill_rx), std::move(gone_tx), std::move(readers),
            generation};
    }
    const uint64_t generation = daemon->generation;
    std::thread(supervise_bridge, std::move(*daemon)).detach();
    return generation;
}

std::optional<std::pair<Receiver<Nothing>, uint64_t>> take_running_bridge(BridgeState &state) {
    std::optional<RunningBridge> record;
    {
        std::lock_guard lock(state.shared()->running_mu);
        record.swap(state.shared()->running);
    }
    if (!record) return std::nullopt;
    record->kill_tx.send(Nothing{});
    return std::pair{std::move(record->exit_rx), record->generation};
}

void shutdown_bridge(BridgeState &state) {
    auto taken = take_running_bridge(state);
    if (!taken) return;
    if (taken->first.wait_for(SHUTDOWN_WAIT).end == End::value) return;
    log_line(state.shared()->host, LogLevel::Error,
             "bridge daemon did not exit within 3s of app shutdown");
}

}  // namespace quellmoth::bridge_proc
