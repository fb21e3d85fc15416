#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "src/bridge_proc/bridge_command.h"
#include "src/bridge_proc/bridge_host.h"

namespace quellmoth::bridge_proc {

// The form in which a daemon's output line is kept in the bridge's output log: "bridge: " and
// the line, cut to a bounded length, with the value after any "--token " masked.
std::string bridge_log_line(std::string_view line);

// The two reader threads of one daemon, each relaying the lines of one pipe as "bridge-output"
// events. Once the daemon has ended, `finish` gives the readers a short grace to reach the end
// of their pipes; a pipe still held open after that (by a process the daemon left behind) is
// drained of what it holds and then let go, so the daemon's "bridge-exit" is never held up.
class BridgeReaders {
  public:
    BridgeReaders(std::shared_ptr<const BridgeHost> host, uint64_t generation, UniqueFd out,
                  UniqueFd err);
    ~BridgeReaders();
    BridgeReaders(const BridgeReaders &) = delete;
    BridgeReaders &operator=(const BridgeReaders &) = delete;

    // Waits for both readers to end, telling them to stop after `grace`.
    void finish(std::chrono::milliseconds grace);

  private:
    struct Shared {
        std::mutex mu;
        std::condition_variable cv;
        int running = 2;
        UniqueFd stop;  // an eventfd; readable once the readers must stop
    };
    std::shared_ptr<Shared> shared_;
    std::thread out_thread_;
    std::thread err_thread_;
};

// One reader's body: reads `fd` through an 8,192-byte buffer until its end, a read error, or
// `stop_fd` turning readable (then what the pipe holds is still relayed).
void pump_bridge_output(const BridgeHost &host, int fd, uint64_t generation, int stop_fd);

}  // namespace quellmoth::bridge_proc
