#include "bridge/jobs/jobs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/child.h"
#include "bridge/base/keeper.h"
#include "bridge/base/parse.h"
#include "bridge/base/private_file.h"
#include "bridge/base/procs.h"
#include "bridge/jobs/cloud_ssh.h"
#include "bridge/jobs/preview.h"
#include "bridge/jobs/tools.h"

namespace {

constexpr size_t EXE_PATH_CAP = 1024;
constexpr size_t RX_INITIAL = 8192;
constexpr size_t RX_MAX = JOB_FRAME_MAX + 4;
constexpr size_t READ_CHUNK = 8192;
constexpr size_t READ_PER_TURN = 262144;
// How long a freed slot waits for what was left of its worker's session to be reaped.
constexpr long long REAP_MS = 2000;

char g_exe_path[EXE_PATH_CAP];

void put_u32le(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t get_u32le(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void copy_id(char *dst, size_t *dst_len, const char *src, size_t len) {
    dst[0] = '\0';
    *dst_len = 0;
    if (src == nullptr || len < 1 || len >= JOB_ID_CAP) return;
    std::memcpy(dst, src, len);
    dst[len] = '\0';
    *dst_len = len;
}

// The payload goes to the worker through a sealed-size memory file rather than a pipe: a
// pipe holds at most 1 MiB, and a blocking write of the rest would stall the loop.
int make_payload_file(const void *payload, size_t payload_len) {
    int fd = memfd_create("qlm-job-payload", MFD_CLOEXEC);
    if (fd < 0) return -1;
    uint8_t head[4];
    put_u32le(head, static_cast<uint32_t>(payload_len));
    if (private_write_all(fd, head, 4) != 0 ||
        (payload_len > 0 && private_write_all(fd, payload, payload_len) != 0) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

pid_t spawn_worker(int kind, int stdin_fd, int stdout_fd) {
    char kind_text[16];
    std::snprintf(kind_text, sizeof kind_text, "%d", kind);
    char *argv[] = {g_exe_path, const_cast<char *>("__job"), kind_text, nullptr};
    char **env = child_environment_with(JOB_WORKER_ENV "=1");
    if (env == nullptr) return -1;
    // A session of its own: a probed tool's children, in groups of their own, are still found.
    const pid_t pid = child_spawn_session(g_exe_path, argv, env, stdin_fd, stdout_fd, -1);
    std::free(env);
    return pid;
}

bool rx_reserve(job_slot *slot) {
    if (slot->rx_buf == nullptr) {
        slot->rx_buf = static_cast<uint8_t *>(std::malloc(RX_INITIAL));
        if (slot->rx_buf == nullptr) return false;
        slot->rx_cap = RX_INITIAL;
        slot->rx_len = 0;
    }
    if (slot->rx_len < slot->rx_cap) return true;
    if (slot->rx_cap >= RX_MAX) return false;
    size_t cap = slot->rx_cap * 2;
    if (cap > RX_MAX) cap = RX_MAX;
    auto *grown = static_cast<uint8_t *>(std::realloc(slot->rx_buf, cap));
    if (grown == nullptr) return false;
    slot->rx_buf = grown;
    slot->rx_cap = cap;
    return true;
}

void complete(job_slot *slot, int ok, const char *error, job_done_fn on_done, void *ctx) {
    job_slot copy = *slot;
    copy.rx_buf = nullptr;
    copy.rx_len = copy.rx_cap = 0;
    copy.stdout_read = -1;
    copy.process = 0;
    jobs_free_slot(slot);
    if (on_done != nullptr) on_done(ctx, &copy, ok, ok ? nullptr : error);
}

}  // namespace

void jobs_guard_and_locate_exe(const char *argv0) {
    const char *marker = std::getenv(JOB_WORKER_ENV);
    if (marker != nullptr && marker[0] != '\0') {
        std::fprintf(stderr,
                     "[jobs] refusing to run: started as a worker but never dispatched on "
                     "`__job` (would spawn recursively)\n");
        std::exit(70);
    }
    char path[EXE_PATH_CAP];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n >= 1 && static_cast<size_t>(n) < sizeof path) {
        std::memcpy(g_exe_path, path, static_cast<size_t>(n));
        g_exe_path[n] = '\0';
    } else if (argv0 != nullptr && argv0[0] != '\0') {
        std::snprintf(g_exe_path, sizeof g_exe_path, "%s", argv0);
    } else {
        g_exe_path[0] = '\0';
    }
}

void jobs_set_exe_path(const char *path) {
    std::snprintf(g_exe_path, sizeof g_exe_path, "%s", path != nullptr ? path : "");
}

const char *jobs_exe_path() {
    return g_exe_path;
}

void jobs_init(job_slot *slots) {
    for (int i = 0; i < JOBS_MAX; i++) {
        std::memset(&slots[i], 0, sizeof slots[i]);
        slots[i].stdout_read = -1;
    }
}

int jobs_start(job_slot *slots, int kind, const void *payload, size_t payload_len, int64_t now_ms,
               long timeout_ms, const char *request_id, size_t request_id_len, const char *agent_id,
               size_t agent_id_len, const char *edge_id, size_t edge_id_len) {
    if (g_exe_path[0] == '\0' || payload_len > JOB_PAYLOAD_MAX) return -1;
    job_slot *slot = nullptr;
    for (int i = 0; i < JOBS_MAX; i++) {
        if (!slots[i].in_use) {
            slot = &slots[i];
            break;
        }
    }
    if (slot == nullptr) return -1;

    std::memset(slot, 0, sizeof *slot);
    slot->stdout_read = -1;
    slot->kind = kind;
    copy_id(slot->request_id, &slot->request_id_len, request_id, request_id_len);
    copy_id(slot->agent_id, &slot->agent_id_len, agent_id, agent_id_len);
    copy_id(slot->edge_id, &slot->edge_id_len, edge_id, edge_id_len);

    const int in_fd = make_payload_file(payload, payload_len);
    if (in_fd < 0) return -1;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in_fd);
        return -1;
    }
    // Room for one whole frame, so a worker rarely waits on the loop's 50 ms turn.
    fcntl(out[0], F_SETPIPE_SZ, static_cast<int>(RX_MAX));
    const pid_t pid = spawn_worker(kind, in_fd, out[1]);
    close(in_fd);
    close(out[1]);
    if (pid <= 0 || fcntl(out[0], F_SETFL, O_NONBLOCK) != 0) {
        if (pid > 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(out[0]);
        return -1;
    }
    keeper_track(pid);
    slot->stdout_read = out[0];
    slot->process = pid;
    slot->in_use = 1;
    slot->deadline_ms = timeout_ms < 1 ? 0 : now_ms + timeout_ms;
    return 0;
}

int jobs_count_kind(const job_slot *slots, int kind) {
    int n = 0;
    for (int i = 0; i < JOBS_MAX; i++) {
        if (slots[i].in_use && slots[i].kind == kind) n++;
    }
    return n;
}

int jobs_parse_frames(job_slot *slot, job_frame_fn on_frame, void *ctx, const char **error) {
    if (slot->finished) {
        slot->rx_len = 0;  // nothing after the terminator counts
        return 0;
    }
    size_t pos = 0;
    int rc = 0;
    while (!slot->finished && slot->rx_len - pos >= 4) {
        const uint32_t len = get_u32le(slot->rx_buf + pos);
        if (len > JOB_FRAME_MAX) {
            *error = "worker sent an oversized frame";
            rc = -1;
            break;
        }
        if (len == 0) {
            slot->finished = 1;
            pos += 4;
            break;
        }
        if (slot->rx_len - pos - 4 < len) break;
        if (on_frame != nullptr && on_frame(ctx, slot, slot->rx_buf + pos + 4, len) != 0) {
            *error = "failed to deliver frame";
            rc = -1;
            break;
        }
        slot->frames++;
        pos += 4 + len;
    }
    if (pos > 0) {
        std::memmove(slot->rx_buf, slot->rx_buf + pos, slot->rx_len - pos);
        slot->rx_len -= pos;
    }
    return rc;
}

void jobs_pump(job_slot *slots, int64_t now_ms, job_frame_fn on_frame, job_done_fn on_done,
               void *ctx) {
    for (int i = 0; i < JOBS_MAX; i++) {
        job_slot *slot = &slots[i];
        if (!slot->in_use) continue;
        const char *error = nullptr;
        bool broken = false;
        size_t taken = 0;
        while (error == nullptr && taken < READ_PER_TURN) {
            if (!rx_reserve(slot)) {
                error = "worker stream overflow";
                break;
            }
            size_t want = slot->rx_cap - slot->rx_len;
            if (want > READ_CHUNK) want = READ_CHUNK;
            if (want > READ_PER_TURN - taken) want = READ_PER_TURN - taken;
            const ssize_t n = read(slot->stdout_read, slot->rx_buf + slot->rx_len, want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n <= 0) {
                broken = true;
                break;
            }
            slot->rx_len += static_cast<size_t>(n);
            taken += static_cast<size_t>(n);
            if (jobs_parse_frames(slot, on_frame, ctx, &error) != 0) break;
        }
        if (error == nullptr) jobs_parse_frames(slot, on_frame, ctx, &error);
        if (error != nullptr) {
            complete(slot, 0, error, on_done, ctx);
        } else if (!broken) {
            if (slot->deadline_ms != 0 && now_ms >= slot->deadline_ms)
                complete(slot, 0, "timed out", on_done, ctx);
        } else if (slot->finished) {
            complete(slot, 1, nullptr, on_done, ctx);
        } else {
            complete(slot, 0, "worker exited without finishing its result", on_done, ctx);
        }
    }
}

void jobs_free_slot(job_slot *slot) {
    if (slot->process > 0) {
        // The session goes too: anything the worker started dies with it. The preview relay
        // starts no program, so its group is all there is, and a page's many requests are
        // spared a pass over /proc each.
        const bool starts_programs = slot->kind != JOB_KIND_PREVIEW;
        if (starts_programs) {
            procs_kill_session(slot->process, SIGKILL);
        } else {
            kill(-slot->process, SIGKILL);
        }
        keeper_untrack(slot->process);
        while (waitpid(slot->process, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (starts_programs) procs_reap_session(slot->process, procs_now_ms() + REAP_MS);
    }
    if (slot->stdout_read >= 0) close(slot->stdout_read);
    std::free(slot->rx_buf);
    std::memset(slot, 0, sizeof *slot);
    slot->stdout_read = -1;
}

void jobs_kill_all(job_slot *slots) {
    for (int i = 0; i < JOBS_MAX; i++) {
        if (slots[i].in_use) jobs_free_slot(&slots[i]);
    }
}

int jobs_poll_fds(const job_slot *slots, struct pollfd *fds, int cap) {
    int n = 0;
    for (int i = 0; i < JOBS_MAX && n < cap; i++) {
        if (!slots[i].in_use || slots[i].stdout_read < 0) continue;
        fds[n].fd = slots[i].stdout_read;
        fds[n].events = POLLIN;
        fds[n].revents = 0;
        n++;
    }
    return n;
}

// ---- Worker side --------------------------------------------------------------------------

int pipe_read_exact(int fd, void *buf, size_t count) {
    auto *p = static_cast<uint8_t *>(buf);
    while (count > 0) {
        const ssize_t n = read(fd, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        p += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

int pipe_write_frame(int fd, const void *bytes, size_t len) {
    if (len > UINT32_MAX) return -1;
    uint8_t head[4];
    put_u32le(head, static_cast<uint32_t>(len));
    if (private_write_all(fd, head, 4) != 0) return -1;
    return len == 0 ? 0 : private_write_all(fd, bytes, len);
}

int job_emit_frame(void *emit_ctx, const void *bytes, size_t len) {
    if (len == 0 || len > JOB_FRAME_MAX) return -1;
    return pipe_write_frame(*static_cast<int *>(emit_ctx), bytes, len);
}

int job_worker_main(job_kind_fn fn) {
    // Whatever this worker starts is no worker and must not trip the guard.
    unsetenv(JOB_WORKER_ENV);
    uint8_t head[4];
    if (pipe_read_exact(0, head, 4) != 0) return 1;
    const uint32_t len = get_u32le(head);
    if (len > JOB_PAYLOAD_MAX) return 1;
    char *payload = static_cast<char *>(std::malloc(static_cast<size_t>(len) + 1));
    if (payload == nullptr) return 1;
    if (len > 0 && pipe_read_exact(0, payload, len) != 0) {
        std::free(payload);
        return 1;
    }
    payload[len] = '\0';
    int out_fd = 1;
    const int rc = fn(payload, len, job_emit_frame, &out_fd);
    std::free(payload);
    if (rc != 0) return 1;
    return pipe_write_frame(out_fd, nullptr, 0) == 0 ? 0 : 1;
}

const job_kind JOB_KINDS[] = {
    {JOB_KIND_TOOL_PROBE, job_tool_probe},
    {JOB_KIND_PREVIEW, job_preview_fetch},
    {JOB_KIND_CLOUD_SSH_KEY, job_cloud_ssh_key},
    {JOB_KIND_CLOUD_SSH_CONFIG, job_cloud_ssh_config},
    {0, nullptr},
};

int job_worker_run(const char *kind_text, const job_kind *kinds) {
    const long kind = parse_decimal_prefix(kind_text);
    for (const job_kind *k = kinds; k->run != nullptr; k++) {
        if (k->kind == kind) return job_worker_main(k->run);
    }
    return 2;
}
