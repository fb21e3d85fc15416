#include "platform/plugins/deep_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "base/url_scheme.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/plugins/scheme_claim.h"

namespace quellmoth::platform::plugins {

std::optional<std::string> DeepLinks::take_args(const std::vector<std::string> &args) {
    if (args.size() != 2) return std::nullopt;
    const auto scheme = parse_url_scheme(args[1]);
    if (!scheme) return std::nullopt;
    for (const auto &s : schemes_) {
        if (s == *scheme) {
            std::lock_guard lock(mu_);
            current_ = args[1];
            return args[1];
        }
    }
    return std::nullopt;
}

std::optional<std::string> DeepLinks::current() const {
    std::lock_guard lock(mu_);
    return current_;
}

namespace {

// The thread a claim runs on, of the lowest priority (which the tools it starts inherit): the
// desktop's tools are shell scripts that start many processes, and they must not take the
// processor from the web view's start. It waits for the main window's document to have loaded
// (or for kClaimFallbackMs, should no load ever finish): on a machine of few processors the tools
// running beside the web process's start delayed the start document by tens of milliseconds.
// Ending the application stops it at once.
class ClaimThread {
  public:
    static constexpr int kClaimFallbackMs = 10000;

    ClaimThread() {
        if (pipe2(stop_fds_, O_CLOEXEC) != 0) stop_fds_[0] = stop_fds_[1] = -1;
        if (pipe2(go_fds_, O_CLOEXEC) != 0) go_fds_[0] = go_fds_[1] = -1;
    }
    ~ClaimThread() {
        stop();
        for (int fd : {stop_fds_[0], stop_fds_[1], go_fds_[0], go_fds_[1]}) {
            if (fd >= 0) close(fd);
        }
    }
    ClaimThread(const ClaimThread &) = delete;
    ClaimThread &operator=(const ClaimThread &) = delete;

    void start(SchemeClaim claim, Result<std::string> entry) {
        claim.stop_fd = stop_fds_[0];
        thread_ = std::thread([this, claim = std::move(claim), entry = std::move(entry)]() mutable {
            // Below the start-up's own work, not below everything else on the machine: at the
            // lowest priority a busy machine starved the desktop tools past their limit.
            (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
            if (!wait_for_go()) return;
            const Status done = run(claim, entry);
            if (!done) {
                log_warn("quellmoth_platform::deep_link",
                         "Could not claim the link schemes with the desktop: " + done.error());
            }
        });
    }
    // The start document has loaded: the claim may run. Written once, so that a page loading
    // again and again cannot fill the pipe.
    void go() {
        if (go_fds_[1] >= 0 && !went_.exchange(true)) (void)!write(go_fds_[1], "x", 1);
    }
    void stop() {
        if (stop_fds_[1] >= 0) (void)!write(stop_fds_[1], "x", 1);
        if (thread_.joinable()) thread_.join();
    }

  private:
    // False when the application ends first.
    bool wait_for_go() const {
        struct pollfd fds[2] = {{stop_fds_[0], POLLIN, 0}, {go_fds_[0], POLLIN, 0}};
        int r;
        do {
            r = poll(fds, 2, kClaimFallbackMs);
        } while (r < 0 && errno == EINTR);
        return !(fds[0].revents & POLLIN);
    }

    static Status run(SchemeClaim &claim, const Result<std::string> &entry) {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return Status::err("cannot read /proc/self/exe");
        claim.exe.assign(buf, static_cast<size_t>(n));
        if (!entry) return Status::err(entry.error());
        auto text = read_text(*entry);
        if (!text) return Status::err("cannot read " + *entry);
        claim.entry_template = std::move(*text);
        return claim_schemes(claim);
    }

    int stop_fds_[2] = {-1, -1};
    int go_fds_[2] = {-1, -1};
    std::atomic<bool> went_{false};
    std::thread thread_;
};

void claim_at_start(App &app, std::vector<std::string> schemes,
                    std::shared_ptr<ClaimThread> worker) {
    SchemeClaim claim;
    claim.identifier = app.context().identifier;
    claim.schemes = std::move(schemes);
    auto entry = app.paths().resolve_resource(claim.identifier + ".desktop");
    const auto icon = app.paths().resolve_resource(claim.identifier + ".svg");
    if (icon && access(icon->c_str(), R_OK) == 0) claim.icon = *icon;
    // Posted, so it starts once start-up is done and the log is open.
    (void)app.post([claim = std::move(claim), entry = std::move(entry), worker]() mutable {
        worker->start(std::move(claim), std::move(entry));
    });
}

}  // namespace

Plugin deep_link_plugin(std::vector<std::string> start_args, SchemeClaimMode claim) {
    auto worker = std::make_shared<ClaimThread>();
    Plugin p;
    p.name = "deep-link";
    p.on_event = [worker](App &, const RunEvent &e) {
        if (e.kind == RunEventKind::PageLoaded) worker->go();
        if (e.kind == RunEventKind::Exit) worker->stop();
    };
    p.setup = [start_args = std::move(start_args), claim, worker](App &app) {
        std::vector<std::string> schemes;
        const auto &settings = app.context().plugin_settings;
        if (auto it = settings.find("deep-link"); it != settings.end() && it->contains("desktop")) {
            const auto &desktop = (*it)["desktop"];
            if (desktop.contains("schemes") && desktop["schemes"].is_array()) {
                for (const auto &s : desktop["schemes"]) {
                    if (s.is_string()) schemes.push_back(s.get<std::string>());
                }
            }
        }
        if (claim == SchemeClaimMode::AtStart && !schemes.empty())
            claim_at_start(app, schemes, worker);
        app.manage(std::make_shared<DeepLinks>(std::move(schemes)));
        deep_link_forward(app, start_args);
        return Status{};
    };
    return p;
}

void deep_link_forward(App &app, const std::vector<std::string> &args) {
    auto *links = app.try_state<DeepLinks>();
    if (!links) return;
    if (auto link = links->take_args(args)) app.emit(kDeepLinkEvent, Json::array({*link}));
}

}  // namespace quellmoth::platform::plugins
