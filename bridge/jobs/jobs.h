#pragma once
// Job workers: short-lived child processes ("quellmoth __job KIND") that do work which may
// take long or block (the tool probe, a preview fetch, the cloud-ssh work) outside the
// agent's single-threaded poll loop.
//
// Both directions carry the same frame: a u32 little-endian length, then that many bytes.
// The daemon hands each worker exactly one payload frame on standard input (through a
// memory file, so that no write can block the loop however large the payload) and reads
// data frames of 1-65,536 bytes from its standard output, then a terminator of length 0
// when the work succeeded. Every worker leads its own process group, which is killed when
// its slot is freed.

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

constexpr int JOBS_MAX = 8;
constexpr size_t JOB_PAYLOAD_MAX = 1048576;
constexpr size_t JOB_FRAME_MAX = 65536;
constexpr size_t JOB_ID_CAP = 80;

// Job kinds and their time-outs.
constexpr int JOB_KIND_TOOL_PROBE = 1;
constexpr int JOB_KIND_PREVIEW = 2;
constexpr int JOB_KIND_CLOUD_SSH_KEY = 3;
constexpr int JOB_KIND_CLOUD_SSH_CONFIG = 4;
constexpr long JOB_TIMEOUT_TOOL_PROBE_MS = 230000;
constexpr long JOB_TIMEOUT_PREVIEW_MS = 26000;
constexpr long JOB_TIMEOUT_CLOUD_SSH_KEY_MS = 30000;
constexpr long JOB_TIMEOUT_CLOUD_SSH_CONFIG_MS = 60000;

// The marker every worker carries in its environment.
#define JOB_WORKER_ENV "QUELLMOTH_JOB_WORKER"

struct job_slot {
    int32_t in_use;
    int32_t kind;
    int64_t deadline_ms;  // 0: no deadline
    int32_t frames;       // frames delivered so far
    int32_t finished;     // the terminator arrived
    char request_id[JOB_ID_CAP];
    size_t request_id_len;
    char agent_id[JOB_ID_CAP];
    size_t agent_id_len;
    char edge_id[JOB_ID_CAP];
    size_t edge_id_len;
    int stdout_read;  // the parent's end of the worker's output pipe (non-blocking), or -1
    pid_t process;    // the worker, also the id of its process group; 0 when none
    uint8_t *rx_buf;  // bytes read and not parsed yet
    size_t rx_len;
    size_t rx_cap;
};

// A delivered frame; 0 handled, non-zero refused (the job then fails).
typedef int (*job_frame_fn)(void *ctx, job_slot *slot, const uint8_t *frame, size_t len);
// A completed job: a copy of its slot (buffers and descriptors already released), ok 1/0,
// the error text on failure (nullptr on success).
typedef void (*job_done_fn)(void *ctx, const job_slot *slot, int ok, const char *error);

// ---- Daemon side --------------------------------------------------------------------------

// Exits with 70 when the worker marker is set outside worker mode (a worker that never got
// dispatched would otherwise start a bridge of its own, and so on); remembers the own path.
void jobs_guard_and_locate_exe(const char *argv0);
// Overrides the executable started as worker (tests run from another binary).
void jobs_set_exe_path(const char *path);
const char *jobs_exe_path();

// 0 with a worker running in the lowest free slot; -1 with nothing left behind. Ids may be
// null; each is kept only when 1-79 bytes long. A time-out below 1 means no deadline.
int jobs_start(job_slot *slots, int kind, const void *payload, size_t payload_len, int64_t now_ms,
               long timeout_ms, const char *request_id, size_t request_id_len, const char *agent_id,
               size_t agent_id_len, const char *edge_id, size_t edge_id_len);
int jobs_count_kind(const job_slot *slots, int kind);
// One pass over the slots: reads what the workers wrote, delivers frames, completes jobs.
void jobs_pump(job_slot *slots, int64_t now_ms, job_frame_fn on_frame, job_done_fn on_done,
               void *ctx);
// Delivers the complete frames buffered in the slot. 0, or -1 with *error set.
int jobs_parse_frames(job_slot *slot, job_frame_fn on_frame, void *ctx, const char **error);
// Kills a worker that still runs (its whole process group), reaps it, frees the buffers.
void jobs_free_slot(job_slot *slot);
// Frees every slot in use, without callbacks.
void jobs_kill_all(job_slot *slots);
// Fills pollfd entries (POLLIN) for the running workers' output pipes, so that a loop can
// wake as soon as one writes. Returns the number filled (at most cap).
int jobs_poll_fds(const job_slot *slots, struct pollfd *fds, int cap);
// Marks a slot table unused; call once before the first jobs_start.
void jobs_init(job_slot *slots);

// ---- Worker side --------------------------------------------------------------------------

typedef int (*job_emit_fn)(void *emit_ctx, const void *bytes, size_t len);
// A kind's work: 0 success (the terminator follows), non-zero failure.
typedef int (*job_kind_fn)(const char *payload, size_t len, job_emit_fn emit, void *emit_ctx);

// The process exit code of a worker: 0 success, 1 failure.
int job_worker_main(job_kind_fn fn);
// A row of the kinds a worker knows; a row with a null `run` ends the table.
struct job_kind {
    int kind;
    job_kind_fn run;
};
// The agent's kinds.
extern const job_kind JOB_KINDS[];
// The "__job KIND" role: picks the kind's function from the decimal kind text in `kinds` and
// runs it; 2 for a kind the table does not hold.
int job_worker_run(const char *kind_text, const job_kind *kinds);
// emit_ctx points at the output descriptor (int). 0, or -1 for a length of 0 or above
// 65,536, or a failed write.
int job_emit_frame(void *emit_ctx, const void *bytes, size_t len);
int pipe_write_frame(int fd, const void *bytes, size_t len);
int pipe_read_exact(int fd, void *buf, size_t count);
