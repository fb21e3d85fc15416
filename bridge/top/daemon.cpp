#include "bridge/top/daemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/log_text.h"
#include "bridge/base/parse.h"
#include "bridge/base/private_file.h"
#include "bridge/base/stop.h"
#include "bridge/base/test_hooks.h"
#include "bridge/base/version.h"
#include "bridge/runs/pool.h"
#include "bridge/top/agent.h"

static bool device_id_lockable(const char *id) {
    if (!id || !*id) return false;
    for (const char *p = id; *p; p++) {
        const char c = *p;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-')) {
            return false;
        }
    }
    return true;
}

// "<config folder>/bridge-<id>.<ext>"; 0 or -1.
static int device_file(const char *device_id, const char *ext, char *buf, size_t size) {
    char dir[1024];
    if (creds_dir(dir, sizeof dir) != 0) return -1;
    const int n = std::snprintf(buf, size, "%s/bridge-%s.%s", dir, device_id, ext);
    return n < 0 || static_cast<size_t>(n) >= size ? -1 : 0;
}

int device_lock_acquire(const char *device_id) {
    if (!device_id_lockable(device_id)) return 0;
    char lock_path[1280];
    if (device_file(device_id, "lock", lock_path, sizeof lock_path) != 0) {
        std::fprintf(stderr,
                     "warn: could not create device lock (no config folder); duplicate-instance "
                     "detection is off\n");
        return 0;
    }
    private_parents_make(lock_path);  // failures are left to the open
    const int fd = open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr,
                     "warn: could not create device lock (%s); duplicate-instance detection is "
                     "off\n",
                     std::strerror(errno));
        return 0;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        close(fd);
        if (e == EWOULDBLOCK) return -1;
        std::fprintf(stderr,
                     "warn: could not create device lock (%s); duplicate-instance detection is "
                     "off\n",
                     std::strerror(e));
        return 0;
    }
    // The descriptor stays open on purpose: the lock lasts as long as the process.
    char pid_path[1280];
    if (device_file(device_id, "pid", pid_path, sizeof pid_path) == 0) {
        char text[32];
        const int n =
            std::snprintf(text, sizeof text, "%lu\n", static_cast<unsigned long>(getpid()));
        // The pid file is a hint for --kill and the refusal text only: a failure is let be.
        private_file_write(pid_path, text, static_cast<size_t>(n));
    }
    return 0;
}

long read_pid_file(const char *device_id) {
    char path[1280];
    if (!device_id_lockable(device_id) || device_file(device_id, "pid", path, sizeof path) != 0) {
        return 0;
    }
    FILE *f = std::fopen(path, "re");
    if (!f) return 0;
    long pid = 0;
    if (std::fscanf(f, "%ld", &pid) != 1) pid = 0;
    std::fclose(f);
    return pid;
}

// True when the process is this same executable running as the bridge agent: a pid file
// can be stale and its number reused by an unrelated process.
static bool pid_is_our_bridge(long pid) {
    char path[64];
    struct stat self_st, other_st;
    std::snprintf(path, sizeof path, "/proc/%ld/exe", pid);
    if (stat("/proc/self/exe", &self_st) != 0 || stat(path, &other_st) != 0) return false;
    if (self_st.st_dev != other_st.st_dev || self_st.st_ino != other_st.st_ino) return false;
    std::snprintf(path, sizeof path, "/proc/%ld/cmdline", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char cmdline[256];
    const ssize_t n = read(fd, cmdline, sizeof cmdline - 1);
    close(fd);
    if (n <= 0) return false;
    cmdline[n] = '\0';
    const size_t first = std::strlen(cmdline);
    return static_cast<ssize_t>(first + 1) < n && std::strcmp(cmdline + first + 1, "bridge") == 0;
}

void daemon_holder_text(char *buf, size_t cap, long pid, int is_bridge, const char *pid_path) {
    if (pid < 2) {
        std::snprintf(buf, cap, "       Its pid could not be read; find it with ps.\n");
    } else if (is_bridge) {
        std::snprintf(buf, cap, "       It is pid %ld \xE2\x80\x94 stop it (kill %ld).\n", pid,
                      pid);
    } else {
        // A stale pid file whose number now belongs to some other program: killing that
        // program would not free the lock.
        std::snprintf(buf, cap,
                      "       The lock is held by a process that is not a bridge: the pid file %s\n"
                      "       names pid %ld, which is not a bridge; do not kill it.\n",
                      pid_path, pid);
    }
}

static void sleep_ms(long ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Ends the process and waits up to 5 s for it to be gone. A process that cannot be opened,
// or is not our bridge, is left alone.
static void terminate_bridge(long pid) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (pidfd < 0) return;
    // Checked after opening the process handle, so the number cannot be reused in between.
    if (!pid_is_our_bridge(pid) ||
        syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) != 0) {
        close(pidfd);
        return;
    }
    struct pollfd pfd = {pidfd, POLLIN, 0};
    while (poll(&pfd, 1, 5000) < 0 && errno == EINTR) {
    }
    close(pidfd);
}

int daemon_take_lock(const creds_profile *creds, int kill) {
    if (device_lock_acquire(creds->deviceId) == 0) return 0;
    const long pid = read_pid_file(creds->deviceId);
    if (kill && pid >= 2) {
        std::fprintf(stderr,
                     "kill: stopping existing bridge (pid %ld) for device %.8s\xE2\x80\xA6\n", pid,
                     creds->deviceId);
        terminate_bridge(pid);
        for (int i = 0; i < 70; i++) {
            if (device_lock_acquire(creds->deviceId) == 0) return 0;
            sleep_ms(100);
        }
    }
    const long now_pid = read_pid_file(creds->deviceId);
    std::fprintf(stderr,
                 "error: another %s is already running for device %.8s\xE2\x80\xA6 (%s, profile "
                 "%s).\n",
                 BRIDGE_PROGRAM, creds->deviceId, creds->deviceName, creds_current_profile());
    char pid_path[1280] = "";
    device_file(creds->deviceId, "pid", pid_path, sizeof pid_path);
    char holder[1536];
    daemon_holder_text(holder, sizeof holder, now_pid, now_pid >= 2 && pid_is_our_bridge(now_pid),
                       pid_path);
    std::fputs(holder, stderr);
    std::fprintf(stderr,
                 "       Or start with --kill to replace it (only that pid is killed,\n"
                 "       other profiles keep running).\n");
    return -1;
}

int daemon_backoff_delay(int attempt) {
    if (attempt <= 1) return 1;
    if (attempt <= 6) return 2;
    if (attempt <= 13) return 1 << (attempt - 5);
    return 300;
}

int daemon_next_attempt(int *attempt, int authenticated, int ever_authenticated, int rejected,
                        int *limit) {
    const int n = (authenticated ? 0 : *attempt) + 1;
    *limit = ever_authenticated ? 60 : 20;
    if (rejected) {
        *attempt = n > 14 ? 14 : n;
        return 0;
    }
    *attempt = n;
    return n >= *limit ? 1 : 0;
}

// Tests shrink the waits with a test hook (a factor such as 0.01); the printed delays stay the
// real ones.
static void backoff_sleep(int seconds) {
    double scale = 1.0;
    if (const char *s = test_hook_backoff_scale(); s && *s) {
        char *end = nullptr;
        const double v = std::strtod(s, &end);
        if (end != s && v >= 0.0 && v <= 1.0) scale = v;
    }
    stop_sleep_ms(static_cast<long>(seconds * 1000.0 * scale));
}

static bool same_text(const char *a, const char *b) {
    return std::strcmp(a, b) == 0;
}

// After 4401: adopts credentials that changed on disk. 1 adopted, 0 not.
static int adopt_reloaded(bridge_ctx *ctx, daemon_config *cfg) {
    static creds_profile reloaded;
    if (creds_load_current(&reloaded) != 0 || !reloaded.deviceId[0] || !reloaded.deviceSecret[0]) {
        return 0;
    }
    const bool new_device = !same_text(reloaded.deviceId, cfg->creds->deviceId);
    if (!new_device && same_text(reloaded.deviceSecret, cfg->creds->deviceSecret)) return 0;
    if (new_device && device_lock_acquire(reloaded.deviceId) != 0) {
        std::fprintf(stderr,
                     "Credentials on disk are for device %.8s\xE2\x80\xA6, but another bridge "
                     "already runs as it \xE2\x80\x94 not adopting.\n",
                     reloaded.deviceId);
        return 0;
    }
    std::fprintf(stderr,
                 "Credentials changed on disk \xE2\x80\x94 reloading and reconnecting...\n");
    if (reloaded.backendPubkey[0]) {
        uint8_t key[32];
        if (parse_hex_key(reloaded.backendPubkey, key) == 0) {
            std::memcpy(cfg->key, key, 32);
            cfg->key_pinned = 1;
        } else {
            std::fprintf(
                stderr, "warning: bad backend pubkey in reloaded credentials; keeping previous.\n");
        }
    }
    // A host taken from the profile follows the reload, but a profile that no longer names
    // one keeps the host in use rather than leaving none.
    if (cfg->host_from_profile && !reloaded.backendHost[0]) {
        std::memcpy(reloaded.backendHost, cfg->creds->backendHost, sizeof reloaded.backendHost);
    }
    *cfg->creds = reloaded;
    secure_wipe(&reloaded, sizeof reloaded);
    ctx->user_label = cfg->creds->userEmail;
    return 1;
}

int daemon_run(bridge_ctx *ctx, daemon_config *cfg) {
    int attempt = 0;
    int ever_authenticated = 0;
    int hint_shown = 0;
    char last_failure[160] = "";
    agent_reset_attempt(ctx);
    // A stop ends the loop as giving up would: no further attempt, the same clean-up.
    while (!stop_requested()) {
        agent_connect_and_serve(ctx, cfg->creds->deviceId, cfg->creds->deviceSecret, cfg->host,
                                cfg->port, AGENT_WS_PATH, cfg->key_pinned ? cfg->key : nullptr);
        if (stop_requested()) break;
        const int authenticated = ctx->authenticated;
        if (authenticated) ever_authenticated = 1;
        if (ctx->closed_by_server) {
            // The reason is the server's text: escaped before it can reach the terminal.
            char reason[4 * sizeof ctx->close_reason];
            size_t at = 0;
            log_escape_append(reason, sizeof reason, &at,
                              reinterpret_cast<const uint8_t *>(ctx->close_reason),
                              std::strlen(ctx->close_reason));
            std::fprintf(stderr, "Disconnected by server (code=%u): %s.\n",
                         static_cast<unsigned>(ctx->close_code),
                         reason[0] ? reason : "(no reason)");
            last_failure[0] = '\0';
        } else {
            const char *text =
                ctx->last_error[0] ? ctx->last_error : "(no diagnostic \xE2\x80\x94 please report)";
            if (!same_text(text, last_failure)) {
                std::fprintf(stderr, "Connection failed: %s.\n", text);
                std::snprintf(last_failure, sizeof last_failure, "%s", text);
            }
        }
        if (ctx->closed_by_server && ctx->close_code == 4403) {
            std::fprintf(stderr, "error: vantrel session token rejected by server (expired?).\n");
            break;
        }
        int rejected = 0;
        if (ctx->closed_by_server && ctx->close_code == 4401) {
            if (adopt_reloaded(ctx, cfg)) {
                attempt = 0;
                hint_shown = 0;
                agent_reset_attempt(ctx);
                continue;
            }
            rejected = 1;
            if (!hint_shown) {
                std::fprintf(stderr,
                             "Device credentials rejected by server \xE2\x80\x94 keeping local "
                             "credentials and retrying.\nIf this persists, run `%s logout && %s "
                             "login` in another\nterminal; this daemon will pick up the new "
                             "credentials automatically.\n",
                             BRIDGE_PROGRAM, BRIDGE_PROGRAM);
                hint_shown = 1;
            }
        }
        if (authenticated) hint_shown = 0;
        int limit = 20;
        if (daemon_next_attempt(&attempt, authenticated, ever_authenticated, rejected, &limit)) {
            std::fprintf(stderr, "Giving up after %d attempts.\n", limit);
            break;
        }
        const int delay = daemon_backoff_delay(attempt);
        std::fprintf(stderr, "Reconnecting in %ds (attempt %d/%d)...\n", delay, attempt, limit);
        backoff_sleep(delay);
        agent_reset_attempt(ctx);
    }
    // Every session's shell is closed and its script file deleted; the local listener ends.
    run_ctx_free(&ctx->runs);
    outbox_free(&ctx->outbox);
    inbox_free(&ctx->inbox);
    pool_kill_all();
    local_endpoint_close(&ctx->local);
    secure_wipe(ctx->device_token, sizeof ctx->device_token);
    std::free(ctx);
    return 1;
}
