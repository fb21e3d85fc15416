#include "src/bridge_proc/bridge_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "base/spawn_piped.h"
#include "src/bridge_proc/bridge_ports.h"
#include "src/bridge_proc/bridge_secrets.h"

extern char **environ;

namespace quellmoth::bridge_proc {

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    reset();
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Result<BridgeCommand> build_bridge_command(const std::string &executable,
                                           const std::vector<std::string> &args) {
    BridgeCommand command;
    if (executable.empty()) {
        char path[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
        if (n < 0) return Result<BridgeCommand>::err(std::strerror(errno));
        if (static_cast<size_t>(n) >= sizeof path)
            return Result<BridgeCommand>::err(std::strerror(ENAMETOOLONG));
        command.program.assign(path, static_cast<size_t>(n));
    } else {
        command.program = executable;
    }
    auto handed = hand_over_secrets(args);
    command.argv.reserve(handed.args.size() + 2);
    command.argv.push_back(command.program);
    command.argv.push_back("bridge");
    command.argv.insert(command.argv.end(), handed.args.begin(), handed.args.end());
    command.env = std::move(handed.env);
    // The agent learns only the backend's host from its arguments; its ports follow the API
    // address the application was pointed at.
    for (auto &entry : port_env_from_environment()) command.env.push_back(std::move(entry));
    return command;
}

namespace {

// The read end and the write end.
Result<std::pair<UniqueFd, UniqueFd>> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return Result<std::pair<UniqueFd, UniqueFd>>::err(std::strerror(errno));
    return std::pair{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

}  // namespace

Result<BridgeChild> start_bridge_child(const BridgeCommand &command) {
    for (const auto &arg : command.argv) {
        if (arg.find('\0') != std::string::npos)
            return Result<BridgeChild>::err(std::strerror(EINVAL));
    }
    auto out_pipe = make_pipe();
    if (!out_pipe) return Result<BridgeChild>::err(out_pipe.error());
    auto err_pipe = make_pipe();
    if (!err_pipe) return Result<BridgeChild>::err(err_pipe.error());
    auto &[out_read, out_write] = *out_pipe;
    auto &[err_read, err_write] = *err_pipe;

    std::vector<char *> argv;
    argv.reserve(command.argv.size() + 1);
    for (const auto &arg : command.argv) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    // The inherited environment, with the command's own entries in place of any of the same
    // name.
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const auto eq = entry.find('=');
        const auto name = entry.substr(0, eq == std::string_view::npos ? entry.size() : eq + 1);
        bool replaced = false;
        for (const auto &own : command.env) replaced = replaced || own.starts_with(name);
        if (!replaced) envp.push_back(*e);
    }
    for (const auto &own : command.env) envp.push_back(const_cast<char *>(own.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int rc = spawn_piped(&pid, command.program.c_str(), argv.data(), envp.data(),
                               out_write.get(), err_write.get());
    if (rc != 0) return Result<BridgeChild>::err(std::strerror(rc));

    BridgeChild child;
    child.pid = pid;
    child.out = std::move(out_read);
    child.err = std::move(err_read);
    return child;
}

ChildPoll poll_child(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return ChildPoll::Failed;
    }
    return info.si_pid == 0 ? ChildPoll::Running : ChildPoll::Ended;
}

void kill_child_group(pid_t pid) {
    if (pid > 0) ::kill(-pid, SIGKILL);
}

std::optional<int> reap_child(pid_t pid) {
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, 0);
        if (r == pid) return status;
        if (r < 0 && errno == EINTR) continue;
        return std::nullopt;
    }
}

}  // namespace quellmoth::bridge_proc
