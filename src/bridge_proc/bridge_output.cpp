#include "src/bridge_proc/bridge_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/utf8.h"
#include "src/bridge_proc/line_splitter.h"

namespace quellmoth::bridge_proc {

namespace {

constexpr size_t READ_BUFFER = 8192;
// What a reader still takes from a pipe after it was told to stop: enough for anything the
// daemon wrote before it ended, bounded against a leftover process that keeps writing.
constexpr size_t DRAIN_LIMIT = 1024 * 1024;
// The most of one line the output log keeps (the file itself is bounded by its size).
constexpr size_t LOGGED_LINE_BYTES = 1000;

}  // namespace

std::string bridge_log_line(std::string_view line) {
    std::string out = utf8_lossy(line.substr(0, LOGGED_LINE_BYTES));
    // A token handed on a command line the daemon echoes ("... login --token X") stays out.
    static constexpr std::string_view OPTION = "--token ";
    for (size_t at = out.find(OPTION); at != std::string::npos; at = out.find(OPTION, at + 1)) {
        const size_t begin = at + OPTION.size();
        const size_t end = std::min(out.find(' ', begin), out.size());
        if (end > begin) out.replace(begin, end - begin, "***");
    }
    return "bridge: " + out;
}

void pump_bridge_output(const BridgeHost &host, int fd, uint64_t generation, int stop_fd) {
    LineSplitter splitter;
    const LineSplitter::Sink emit_line = [&](std::string_view line) {
        if (host.output_log) host.output_log(bridge_log_line(line));
        nlohmann::ordered_json payload;
        payload["generation"] = generation;
        payload["line"] = utf8_lossy(line);
        try {
            host.emit("bridge-output", payload);
        } catch (...) {
            // A failed emission loses this line only; the pipe must keep being read.
        }
    };
    char buf[READ_BUFFER];
    bool draining = false;
    size_t drained = 0;
    for (;;) {
        if (!draining) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
            const int r = ::poll(fds, 2, -1);
            if (r < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[1].revents & POLLIN) {
                draining = true;
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            }
        }
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            splitter.feed(std::string_view(buf, static_cast<size_t>(n)), emit_line);
            if (draining && (drained += static_cast<size_t>(n)) >= DRAIN_LIMIT) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // end of file, a read error, or nothing left to drain
    }
    splitter.finish(emit_line);
}

BridgeReaders::BridgeReaders(std::shared_ptr<const BridgeHost> host, uint64_t generation,
                             UniqueFd out, UniqueFd err)
    : shared_(std::make_shared<Shared>()) {
    shared_->stop = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (shared_->stop.get() < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    auto body = [host, generation, shared = shared_](UniqueFd fd) {
        pump_bridge_output(*host, fd.get(), generation, shared->stop.get());
        fd.reset();
        {
            std::lock_guard lock(shared->mu);
            --shared->running;
        }
        shared->cv.notify_all();
    };
    out_thread_ = std::thread(body, std::move(out));
    err_thread_ = std::thread(body, std::move(err));
}

BridgeReaders::~BridgeReaders() {
    if (out_thread_.joinable() || err_thread_.joinable()) finish(std::chrono::milliseconds(0));
}

void BridgeReaders::finish(std::chrono::milliseconds grace) {
    {
        std::unique_lock lock(shared_->mu);
        if (!shared_->cv.wait_for(lock, grace, [this] { return shared_->running == 0; })) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t w = ::write(shared_->stop.get(), &one, sizeof one);
        }
    }
    if (out_thread_.joinable()) out_thread_.join();
    if (err_thread_.joinable()) err_thread_.join();
}

}  // namespace quellmoth::bridge_proc
