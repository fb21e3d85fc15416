#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/one_shot.h"
#include "platform/result.h"
#include "src/bridge_proc/bridge_host.h"

namespace quellmoth::bridge_proc {

using platform::Result;

// The record of the daemon currently known to run.
struct RunningBridge {
    Sender<Nothing> kill_tx;
    Receiver<Nothing> exit_rx;
    uint64_t generation = 0;
};

// The supervisor's managed state. At most one daemon is recorded at a time; a daemon whose
// record was taken (killed) may still be ending while the next one runs. Dropping the state
// kills a recorded daemon.
class BridgeState {
  public:
    explicit BridgeState(BridgeHost host);
    ~BridgeState();
    BridgeState(const BridgeState &) = delete;
    BridgeState &operator=(const BridgeState &) = delete;

    // Shared with the daemons' threads, which may outlive the state.
    struct Shared {
        BridgeHost host;
        std::mutex running_mu;  // taken before last_generation_mu, never the other way
        std::optional<RunningBridge> running;
        std::mutex last_generation_mu;
        uint64_t last_generation = 0;
    };
    const std::shared_ptr<Shared> &shared() const { return shared_; }

  private:
    std::shared_ptr<Shared> shared_;
};

// Starts the daemon: "bridge" and `args` in a child of the executable. The generation, or the
// error text ("bridge daemon already running", or the system's).
Result<uint64_t> spawn_bridge(BridgeState &state, const std::vector<std::string> &args);

// Forgets the recorded daemon and asks its supervisor to kill it. The daemon's gone channel
// and generation, or none when no daemon was recorded.
std::optional<std::pair<Receiver<Nothing>, uint64_t>> take_running_bridge(BridgeState &state);

// At application exit: kills the recorded daemon and waits for it, at most 3 seconds.
void shutdown_bridge(BridgeState &state);

// The IPC commands, as the dispatcher calls them on the UI thread.
inline Result<uint64_t> bridge_spawn(BridgeState &state, const std::vector<std::string> &args) {
    return spawn_bridge(state, args);
}
inline void bridge_kill(BridgeState &state) {
    take_running_bridge(state);
}

}  // namespace quellmoth::bridge_proc
