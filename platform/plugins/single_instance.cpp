#include "platform/plugins/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/log.h"
#include "platform/plugins/deep_link.h"

namespace quellmoth::platform::plugins {
namespace {

constexpr const char *kTarget = "quellmoth_platform::single_instance";
constexpr size_t kMaxMessage = 1 << 20;  // arguments and folder of one launch
constexpr int kIoTimeoutMs = 2000;
constexpr auto kConnectPatience = std::chrono::seconds(5);

std::string errno_text(const char *what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The folder for the lock and the socket: created 0700, and used only when it is ours and
// closed to others, so no other user can answer for us or read what we send.
Result<std::string> instance_dir(const std::string &identifier) {
    std::string base;
    if (auto rt = runtime_dir()) {
        base = *rt + "/" + identifier;
    } else {
        base = temp_dir() + "/" + identifier + "-" + std::to_string(getuid());
    }
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
        return Result<std::string>::err(errno_text(("cannot create " + base).c_str()));
    }
    struct stat st {};
    if (lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        return Result<std::string>::err(base + " is not a folder of this user");
    }
    if ((st.st_mode & 077) != 0 && chmod(base.c_str(), 0700) != 0) {
        return Result<std::string>::err(errno_text(("cannot restrict " + base).c_str()));
    }
    return base;
}

bool fill_address(sockaddr_un &addr, const std::string &path) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

// Waits for `fd` to be ready for `events`, at most `timeout_ms`.
bool wait_fd(int fd, short events, int timeout_ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = poll(&p, 1, timeout_ms);
        if (r < 0 && errno == EINTR) continue;
        return r > 0 && (p.revents & events);
    }
}

bool write_all(int fd, const void *data, size_t size) {
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        if (!wait_fd(fd, POLLOUT, kIoTimeoutMs)) return false;
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_all(int fd, void *data, size_t size) {
    auto *p = static_cast<char *>(data);
    while (size > 0) {
        if (!wait_fd(fd, POLLIN, kIoTimeoutMs)) return false;
        const ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string current_dir() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

// The second process: hands over its launch and reports whether the first instance took it.
bool forward_launch(const std::string &socket_path, const std::vector<std::string> &args) {
    const std::string message = Json{{"cwd", current_dir()}, {"args", args}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
    if (message.size() > kMaxMessage) return false;
    sockaddr_un addr;
    if (!fill_address(addr, socket_path)) return false;
    // The first instance may hold the lock and not be listening yet: try for a while.
    const auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
            const uint32_t n = static_cast<uint32_t>(message.size());
            const unsigned char len[4] = {
                static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
            char ack = 0;
            const bool ok = write_all(fd, len, 4) &&
                            write_all(fd, message.data(), message.size()) &&
                            read_all(fd, &ack, 1) && ack == 1;
            close(fd);
            return ok;
        }
        close(fd);
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class Listener {
  public:
    Listener(App &app, int listen_fd, int lock_fd, std::string socket_path,
             SecondInstanceCallback callback, bool deep_link)
        : app_(app),
          listen_fd_(listen_fd),
          lock_fd_(lock_fd),
          socket_path_(std::move(socket_path)),
          callback_(std::move(callback)),
          deep_link_(deep_link) {
        if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { loop(); });
    }

    ~Listener() {
        if (wake_[1] >= 0) {
            const char c = 0;
            (void)!write(wake_[1], &c, 1);
        }
        if (thread_.joinable()) thread_.join();
        unlink(socket_path_.c_str());
        close(listen_fd_);
        close(lock_fd_);
        if (wake_[0] >= 0) close(wake_[0]);
        if (wake_[1] >= 0) close(wake_[1]);
    }

  private:
    void loop() {
        for (;;) {
            pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            const int r = poll(fds, wake_[0] >= 0 ? 2 : 1, -1);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 || (fds[1].revents & POLLIN)) return;
            if (!(fds[0].revents & POLLIN)) continue;
            const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            serve(fd);
            close(fd);
        }
    }

    void serve(int fd) {
        ucred peer{};
        socklen_t len = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != getuid()) {
            log_warn(kTarget, "refused a second-instance connection of another user");
            return;
        }
        unsigned char head[4];
        if (!read_all(fd, head, 4)) return;
        const uint32_t n = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) |
                           (uint32_t(head[2]) << 8) | uint32_t(head[3]);
        if (n > kMaxMessage) return;
        std::string body(n, '\0');
        if (!read_all(fd, body.data(), n)) return;
        const Json message = Json::parse(body, nullptr, false);
        if (!message.is_object() || !message.contains("args") || !message["args"].is_array())
            return;
        std::vector<std::string> args;
        for (const auto &a : message["args"]) {
            if (!a.is_string()) return;
            args.push_back(a.get<std::string>());
        }
        const std::string cwd = message.contains("cwd") && message["cwd"].is_string()
                                    ? message["cwd"].get<std::string>()
                                    : "";
        const char ack = 1;
        (void)write_all(fd, &ack, 1);
        (void)app_.post([this, args = std::move(args), cwd] {
            if (deep_link_) deep_link_forward(app_, args);
            if (callback_) callback_(app_, args, cwd);
        });
    }

    App &app_;
    int listen_fd_;
    int lock_fd_;
    std::string socket_path_;
    SecondInstanceCallback callback_;
    bool deep_link_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace

Plugin single_instance_plugin(std::vector<std::string> args, SecondInstanceCallback callback,
                              bool deep_link) {
    auto listener = std::make_shared<std::unique_ptr<Listener>>();
    Plugin p;
    p.name = "single-instance";
    p.setup = [listener, args = std::move(args), callback = std::move(callback),
               deep_link](App &app) -> Status {
        auto dir = instance_dir(app.context().identifier);
        if (!dir) {
            // Without a private folder there is no safe rendezvous; run on our own.
            std::fprintf(stderr, "quellmoth: single instance disabled: %s\n", dir.error().c_str());
            return {};
        }
        const std::string lock_path = *dir + "/instance.lock";
        const std::string socket_path = *dir + "/instance.sock";
        const int lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock_fd < 0) return Status::err(errno_text(("cannot open " + lock_path).c_str()));
        if (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
            close(lock_fd);
            if (errno != EWOULDBLOCK)
                return Status::err(errno_text("cannot lock the instance file"));
            if (forward_launch(socket_path, args)) {
                std::fflush(stdout);
                std::_Exit(0);
            }
            std::fprintf(stderr, "quellmoth: another instance is running but did not answer\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
        unlink(socket_path.c_str());
        sockaddr_un addr;
        if (!fill_address(addr, socket_path)) {
            close(lock_fd);
            return Status::err("instance socket path too long: " + socket_path);
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            listen(fd, 8) != 0) {
            const std::string err = errno_text("cannot listen for second instances");
            if (fd >= 0) close(fd);
            close(lock_fd);
            return Status::err(err);
        }
        *listener = std::make_unique<Listener>(app, fd, lock_fd, socket_path, callback, deep_link);
        return {};
    };
    p.on_event = [listener](App &, const RunEvent &e) {
        if (e.kind == RunEventKind::Exit) listener->reset();
    };
    return p;
}

}  // namespace quellmoth::platform::plugins
