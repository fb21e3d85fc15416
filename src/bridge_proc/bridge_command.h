#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quellmoth::bridge_proc {

using platform::Result;

// The program and argument vector of a bridge child: the executable, "bridge", then the
// caller's arguments, each one argument of its own, with secret option values moved into the
// child's environment (bridge_secrets.h).
struct BridgeCommand {
    std::string program;
    std::vector<std::string> argv;
    std::vector<std::string> env;  // "NAME=value" entries added to the inherited environment
};

// `executable` empty means the running executable (/proc/self/exe). The error is the text of
// the failed path lookup.
Result<BridgeCommand> build_bridge_command(const std::string &executable,
                                           const std::vector<std::string> &args);

// An owned descriptor, closed on destruction.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd();
    int get() const { return fd_; }
    int release();
    void reset();

  private:
    int fd_ = -1;
};

// A started child: its own process group (the group id is its pid), standard input on the
// null device, standard output and standard error on pipes whose read ends are kept here.
struct BridgeChild {
    pid_t pid = -1;
    UniqueFd out;
    UniqueFd err;
};

// Starts the command. Every descriptor made here is close-on-exec, and the child closes every
// descriptor above 2, so no child keeps another child's pipe open. The child starts with
// default signal dispositions and an empty signal mask. The error is the system's text.
Result<BridgeChild> start_bridge_child(const BridgeCommand &command);

// Whether the child has ended, asked without waiting and without reaping it (so its pid and
// group id stay reserved while the group may still be signalled).
enum class ChildPoll { Running, Ended, Failed };
ChildPoll poll_child(pid_t pid);

// Kills the child's whole process group.
void kill_child_group(pid_t pid);

// Waits for the child to end and reaps it; the waitpid status word, none if the wait failed.
std::optional<int> reap_child(pid_t pid);

}  // namespace quellmoth::bridge_proc
