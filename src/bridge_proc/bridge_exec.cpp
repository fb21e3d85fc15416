#include "src/bridge_proc/bridge_exec.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "base/debug_text.h"
#include "base/utf8.h"
#include "src/bridge_proc/bridge_command.h"

namespace quellmoth::bridge_proc {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::array<std::string_view, 3> ALLOWED = {"--version", "whoami", "logout"};
// Past this much output per stream the rest is read and dropped, so memory stays bounded.
constexpr size_t OUTPUT_LIMIT = 16 * 1024 * 1024;
// How long a pipe may stay open after the child itself ended (held by a process it left).
constexpr auto LEFTOVER_GRACE = 200ms;

// Reads what is there; false once the stream is at its end or failed.
bool read_some(int fd, std::string &into) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            const size_t room = OUTPUT_LIMIT - std::min(OUTPUT_LIMIT, into.size());
            into.append(buf, std::min(room, static_cast<size_t>(n)));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        return false;
    }
}

}  // namespace

nlohmann::ordered_json to_json(const BridgeExecResult &result) {
    nlohmann::ordered_json reply;
    reply["code"] = result.code ? nlohmann::ordered_json(*result.code) : nlohmann::ordered_json();
    reply["stdout"] = result.stdout_text;
    reply["stderr"] = result.stderr_text;
    return reply;
}

std::optional<std::string> bridge_exec_refusal(const std::vector<std::string> &args) {
    if (!args.empty()) {
        for (const auto allowed : ALLOWED) {
            if (args.front() == allowed) return std::nullopt;
        }
    }
    const auto first = args.empty() ? std::nullopt : std::optional<std::string>(args.front());
    return "bridge_exec: subcommand not allowed: " + debug_optional(first);
}

Result<BridgeExecOutput> bridge_exec_blocking(const std::string &executable,
                                              const std::vector<std::string> &args,
                                              std::chrono::milliseconds limit) {
    using R = Result<BridgeExecOutput>;
    auto command = build_bridge_command(executable, args);
    if (!command) return R::err(command.error());
    auto started = start_bridge_child(*command);
    if (!started) return R::err(started.error());
    auto &child = *started;

    const auto deadline = Clock::now() + limit;
    std::optional<Clock::time_point> ended_at;
    BridgeExecOutput output;
    std::array<UniqueFd *, 2> fds = {&child.out, &child.err};
    std::array<std::string *, 2> into = {&output.out, &output.err};
    for (auto *fd : fds) ::fcntl(fd->get(), F_SETFL, ::fcntl(fd->get(), F_GETFL) | O_NONBLOCK);

    while (child.out.get() >= 0 || child.err.get() >= 0) {
        const auto now = Clock::now();
        if (now >= deadline) {
            kill_child_group(child.pid);
            reap_child(child.pid);
            return R::err(
                "bridge_exec: the bridge did not finish within " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                "s and was stopped");
        }
        if (!ended_at && poll_child(child.pid) != ChildPoll::Running) ended_at = now;
        if (ended_at && now - *ended_at >= LEFTOVER_GRACE) {
            // The child is gone but something it left holds a pipe: take what is there, stop.
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i]->get() >= 0) read_some(fds[i]->get(), *into[i]);
                fds[i]->reset();
            }
            break;
        }
        std::array<pollfd, 2> pfds{};
        for (size_t i = 0; i < fds.size(); ++i) pfds[i] = {fds[i]->get(), POLLIN, 0};
        const int r = ::poll(pfds.data(), pfds.size(), 50);
        if (r < 0 && errno != EINTR) {
            const std::string error = std::strerror(errno);
            kill_child_group(child.pid);
            reap_child(child.pid);
            return R::err(error);
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (pfds[i].fd >= 0 && pfds[i].revents != 0 && !read_some(pfds[i].fd, *into[i])) {
                fds[i]->reset();
            }
        }
    }
    const auto status = reap_child(child.pid);
    if (!status) return R::err(std::strerror(errno));
    if (WIFEXITED(*status)) output.code = WEXITSTATUS(*status);
    return output;
}

Result<nlohmann::ordered_json> bridge_exec(const std::vector<std::string> &args,
                                           const std::string &executable) {
    using R = Result<nlohmann::ordered_json>;
    if (auto refusal = bridge_exec_refusal(args)) return R::err(*refusal);
    auto done = bridge_exec_blocking(executable, args);
    if (!done) return R::err(done.error());
    const auto &output = *done;
    return to_json(BridgeExecResult{output.code, utf8_lossy(output.out), utf8_lossy(output.err)});
}

}  // namespace quellmoth::bridge_proc
