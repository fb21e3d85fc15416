#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/runs/limiter.h"
#include "bridge/runs/pty.h"
#include "bridge/runs/run_files.h"

// The run engine: a table of sessions, each a shell in a pseudo-terminal running at most one
// command step between two random markers.

enum {
    SESSION_ID_LEN = 36,
    SESSION_CWD_MAX = 1024,
    SESSION_ID_TEXT_MAX = 64,
    SESSION_MODEL_ID_MAX = 128,
    SESSION_MARKER_MAX = 64,
    SESSION_SCRIPT_PATH_MAX = 4096,
    SESSION_PENDING_MAX = 4160,  // one read of 4,096 bytes plus 64 held back
    SESSION_BATCH_MAX = 20480,
    SESSION_BATCH_FLUSH = 16384,  // a batch above 16,383 bytes is sent at once
    SESSION_BATCH_AGE_MS = 100,
    SESSIONS_DEFAULT = 256,
    SESSIONS_MAX = 4096,
    RUN_READ_BUF = 4096,
    RUN_SCRIPT_LINE_MAX = 4200,  // ". '<path>'\n"
    DEVICE_TOKEN_MAX = 80,
    API_URL_MAX = 320,
};

struct session {
    int32_t in_use;
    char id[SESSION_ID_LEN + 1];
    pty_handle pty;
    int32_t one_shot;
    char cwd[SESSION_CWD_MAX];
    char todo_id[SESSION_ID_TEXT_MAX + 1];
    size_t todo_id_len;
    char agent_settings_id[SESSION_ID_TEXT_MAX + 1];
    size_t agent_settings_id_len;
    char model_id[SESSION_MODEL_ID_MAX + 1];
    size_t model_id_len;
    char frontend_id[SESSION_ID_TEXT_MAX + 1];
    size_t frontend_id_len;
    char frontend_kind[SESSION_ID_TEXT_MAX + 1];
    size_t frontend_kind_len;
    char group_tag[SESSION_ID_TEXT_MAX + 1];
    size_t group_tag_len;
    char project_id[SESSION_ID_TEXT_MAX + 1];
    size_t project_id_len;
    int32_t strip_state;
    int32_t draining;
    char begin_marker[SESSION_MARKER_MAX];
    size_t begin_marker_len;
    size_t drained_bytes;
    int32_t step_state;  // 0 idle, 1 a step is running
    int32_t cmd_mode;
    char step_marker[SESSION_MARKER_MAX];
    size_t step_marker_len;
    char script_path[SESSION_SCRIPT_PATH_MAX];
    char block_id[SESSION_ID_TEXT_MAX + 1];
    size_t block_id_len;
    int64_t deadline_ms;
    uint8_t pending[SESSION_PENDING_MAX];
    size_t pending_len;
    uint8_t tail[PROBE_TAIL_MAX];
    size_t tail_len;
    int64_t last_activity_ms;
    int64_t launched_ms;  // when its shell was started for this run; 0 for an adopted spare
    int64_t last_probe_ms;
    int32_t probe_hits;
    int32_t parked;
    int32_t no_input;
    int64_t last_input_ms;
    output_limiter limiter;
    uint8_t batch[SESSION_BATCH_MAX];
    size_t batch_len;
    int64_t batch_started_ms;
    uint64_t out_offset;  // output bytes handed to output frames since the session started
    int32_t output_lost;  // an output frame of this step could not be queued
    // The prompt probe's question waiting for its answer (see probe_link.h); 0 when none.
    // Cleared with the hits: an answer to a question from before then is not taken.
    uint64_t probe_seq;
};

// How the run engine reaches the backend: the connection's frame senders (the agent fills
// this in). A NULL entry sends nothing. Session frames read the session's id, todo id, block
// id, step state, shell pid, cwd, output offset and truncated flags. The engine flushes a
// session's output batch itself before exit, step_awaiting_input and step_done.
struct run_frames {
    void *arg;
    // The data starts at the session's out_offset. 0 queued; -1 lost (out of memory), which
    // the step's status frames then report as truncated.
    int (*output)(void *arg, const session *s, const uint8_t *data, size_t n);
    void (*exit)(void *arg, const session *s, int code);
    void (*run_started)(void *arg, const session *s, int created);
    void (*step_awaiting_input)(void *arg, const session *s, int password_prompt,
                                const char *reason);
    void (*step_done)(void *arg, const session *s, int has_exit_code, int exit_code, int timed_out);
    // Whether the session's shell may be read now: false while the backend has yet to take
    // too much of what it sent, so that the shell blocks instead of its output being lost.
    // NULL: always.
    bool (*may_read)(void *arg, const session *s);
};

// The first line a fresh POSIX shell is given; the spare pool gives it to its shells too.
extern const char SESSION_POSIX_INIT_LINE[];

// The first line for a fresh POSIX `shell`: SESSION_POSIX_INIT_LINE, without its stty where the
// shell runs no startup file of the user's (shell_reads_startup_files). Echo is off before any
// shell starts (pty_spawn), so only a startup file could turn it back on; elsewhere the stty
// was a second process start in every run without a spare, the larger part of its latency.
const char *session_posix_init_line(const char *shell);

struct run_ctx {
    session *sessions;
    int max_sessions;
    // The agent's buffers: the device session token (DEVICE_TOKEN_MAX bytes, empty when none)
    // and the backend's API URL, both read by the wrapper.
    char *device_token;
    const char *api_url;
    uint8_t pty_read_buf[RUN_READ_BUF];
    run_frames frames;
    // The session the prompt probe looks at first in the next turn.
    int probe_next;
    // Ends a one-shot session's shell when its step ends (run_ctx_init sets pty_discard).
    void (*discard_shell)(pty_handle *pty);
    // How many new shells may be starting at once (start_gate.h); 0 no limit. How long one
    // counts as starting at most; 0 SESSION_START_HOLD_MS.
    int start_limit;
    int64_t start_hold_ms;
};

// The table size of BRIDGE_MAX_SESSIONS: unset or empty gives 256; otherwise the decimal
// value clamped to 1..4,096 (0, a negative value or no number gives 1).
int session_table_size(const char *env_value);

// Allocates the zeroed table (size from BRIDGE_MAX_SESSIONS), takes the script lock and sweeps
// the run scripts that no live agent of this user owns from the temporary folder; token and URL
// point at the agent's buffers. 0, or -1 when out of memory.
int run_ctx_init(run_ctx *ctx, char *device_token, const char *api_url);

// Closes every in-use session's shell, deletes their script files, frees the table.
void run_ctx_free(run_ctx *ctx);

session *session_find(run_ctx *ctx, const char *id, size_t len);
int session_count_in_use(const run_ctx *ctx);
// Sessions running a step that is not parked: the ones whose output someone waits for.
int session_count_running(const run_ctx *ctx);

// Writes the prefix, 32 lower-case hex digits of 16 random bytes and "__" with a NUL.
// The length, or 0 when it does not fit or the random source failed.
size_t marker_make(char *buf, size_t cap, const char *prefix);

// 36 characters and a NUL into out; -1 when the random source failed.
int uuid_v4_make(char out[SESSION_ID_LEN + 1]);

// "cd -- '<dir>' || exit 1; " with the directory quoted; its length, or 0 when it does not fit.
size_t shell_cd_prefix(const char *dir, char *buf, size_t cap);

// Writes the wrapper to a new private script file and the line that sources it into line;
// returns the line's length, or -1 (then the wrapper itself is typed).
long run_script_write(session *s, const char *wrapper, size_t len, char *line, size_t line_cap);

// The output batch.
void session_batch_append(run_ctx *ctx, session *s, const uint8_t *bytes, size_t n);
void session_flush_batch(run_ctx *ctx, session *s);

// Masks every occurrence of the device token in place (the first four characters stay when the
// token has five or more).
void mask_device_token(const run_ctx *ctx, uint8_t *buf, size_t len);

// Whether the step's output was cut: by its limiter, or an output frame was lost.
inline bool session_truncated(const session *s) {
    return s->limiter.truncated || s->output_lost;
}

// Ends the running step; a one-shot session's shell is killed and its slot freed. The caller
// has sent step_done.
void session_end_step(run_ctx *ctx, session *s);

// Deletes the step's script file, if any.
void session_delete_script(session *s);

// Closes a session's shell, deletes its script and frees the slot (no frame).
void session_release(session *s);

// session_release for a session whose shell is killed first: one made for a run that was then
// refused.
void session_discard(session *s);

// The agent's own note to the user (at most 191 bytes) into the batch, past the limiter.
void session_note(run_ctx *ctx, session *s, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Status frames that flush the batch first.
void session_send_step_done(run_ctx *ctx, session *s, int has_exit_code, int exit_code,
                            int timed_out);
void session_send_exit(run_ctx *ctx, session *s, int code);

// ---- Run start, in the dispatcher's order ---------------------------------------------------

// A free slot, else the least recently active idle session, evicted (exit frame -9). NULL when
// every session runs a step.
session *session_choose_slot(run_ctx *ctx);

// Gives the slot a shell: a spare from the pool or one started in cwd, given its first line,
// then sets the session up (new id, one-shot, in use). 0 started, 1 adopted; -1 when the
// shell cannot start
// (*err the errno); -2 when the started shell does not take its first line; -3 when no session
// id could be drawn from the random source.
int session_give_shell(run_ctx *ctx, session *s, const char *cwd, int *err);

// The ids a run gives its session, which the wrapper exports.
enum session_id_kind {
    SESSION_TODO_ID,
    SESSION_AGENT_SETTINGS_ID,
    SESSION_MODEL_ID,
    SESSION_FRONTEND_ID,
    SESSION_FRONTEND_KIND,
    SESSION_GROUP_TAG,
    SESSION_PROJECT_ID,
};

// Stores one of them, cut to its field's size.
void session_set_id(session *s, session_id_kind kind, const char *value, size_t len);

// Arms the step: markers, deadline (timeout_ms > 0), limiter mode, block id. -1 when the
// random source failed.
int session_arm_step(session *s, const char *block_id, size_t block_id_len, int64_t timeout_ms,
                     const char *output_mode, size_t output_mode_len);

// Ids used only by the wrapper of this step.
struct wrapper_ids {
    const char *chat_message_id;
    size_t chat_message_id_len;
    const char *chat_block_id;
    size_t chat_block_id_len;
};

// Builds the wrapper for the armed step into a new malloc'ed buffer (*out, *out_len).
// 0; -1 with *err_code and *err_message set (INTERNAL or OOM).
int session_build_wrapper(const run_ctx *ctx, const session *s, int adopted, const wrapper_ids *ids,
                          const uint8_t *cmd, size_t cmd_len, char **out, size_t *out_len,
                          const char **err_code, const char **err_message);

// The two wrapper forms on their own.
long wrapper_format_posix(char *buf, size_t cap, const char *cd_prefix, const char *begin_marker,
                          const char *step_marker, const char *device_token, const char *api_url,
                          const char *agent_settings_id, const char *exports, const uint8_t *cmd,
                          size_t cmd_len);
long wrapper_format_cmd(char *buf, size_t cap, const char *begin_marker, const char *step_marker,
                        const uint8_t *cmd, size_t cmd_len);

// The exports after the API variables: the id list, the frontend and the message parts.
// The length, or -1 when the id list reaches 624 bytes.
long wrapper_exports(char *buf, size_t cap, const session *s, const wrapper_ids *ids,
                     int export_keyword);

// Starts the step (run_started is sent) and hands the wrapper to the shell; a failed hand-over
// ends the step with exit code 126.
void session_start_step(run_ctx *ctx, session *s, int no_input, int created, const char *wrapper,
                        size_t wrapper_len);

// Input typed into a session, then its timers refreshed; -1 when the shell does not take it.
int session_type_input(run_ctx *ctx, session *s, const uint8_t *data, size_t len,
                       int64_t timeout_ms);
