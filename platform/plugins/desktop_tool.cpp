#include "platform/plugins/desktop_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/spawn_piped.h"

extern char **environ;

namespace quellmoth::platform::plugins {
namespace {

constexpr size_t kMaxOutput = 64 * 1024;

// A descriptor closed on every way out.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

// Reads what is there into `into` (kept up to kMaxOutput); false once the writer is gone.
bool drain(Fd &fd, std::string &into) {
    char buf[4096];
    const ssize_t n = read(fd.fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
        fd.reset();
        return false;
    }
    into.append(buf,
                std::min(static_cast<size_t>(n), kMaxOutput - std::min(kMaxOutput, into.size())));
    return true;
}

}  // namespace

std::optional<std::string> find_program(const std::string &name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (access(name.c_str(), X_OK) == 0) return name;
        return std::nullopt;
    }
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= dirs.size()) {
        size_t end = dirs.find(':', pos);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(pos, end - pos);
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        pos = end + 1;
    }
    return std::nullopt;
}

Result<ToolRun> run_desktop_tool(const std::vector<std::string> &argv,
                                 std::chrono::milliseconds limit, int stop_fd) {
    using R = Result<ToolRun>;
    if (argv.empty()) return R::err("no program");
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return R::err(std::strerror(errno));
    Fd out_read(out_pipe[0]), out_write(out_pipe[1]);
    if (pipe2(err_pipe, O_CLOEXEC) != 0) return R::err(std::strerror(errno));
    Fd err_read(err_pipe[0]), err_write(err_pipe[1]);

    std::vector<char *> args;
    for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc =
        spawn_piped(&pid, argv[0].c_str(), args.data(), environ, out_write.fd, err_write.fd);
    if (rc != 0) return R::err("cannot start " + argv[0] + ": " + std::strerror(rc));
    out_write.reset();
    err_write.reset();

    Fd exited(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    ToolRun run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false, gave_up = false;
    // Until the tool has ended and both pipes are closed (a child of the tool may hold them),
    // or the time is up.
    while (!ended || out_read.fd >= 0 || err_read.fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            gave_up = !ended;
            break;
        }
        pollfd fds[4] = {{out_read.fd, POLLIN, 0},
                         {err_read.fd, POLLIN, 0},
                         {ended ? -1 : exited.fd, POLLIN, 0},
                         {stop_fd, POLLIN, 0}};
        // Without a process descriptor (an old kernel) the ending is seen by waitid below.
        const int wait_ms = exited.fd < 0 ? 20 : static_cast<int>(left.count());
        const int r = poll(fds, 4, wait_ms);
        if (r < 0 && errno != EINTR) break;
        if (fds[3].revents) {
            gave_up = !ended;
            break;
        }
        if (fds[0].revents) drain(out_read, run.out);
        if (fds[1].revents) drain(err_read, run.err);
        if (!ended) {
            siginfo_t info{};
            ended =
                waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid;
        }
    }
    // The group id stays ours until the tool is reaped, so this reaches only its leftovers.
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (gave_up) return R::err(argv[0] + " did not end and was stopped");
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace quellmoth::platform::plugins
