#pragma once
// Every frame the agent sends: one JSON object without white space, built in a buffer of
// fixed size (never cut: a frame that does not fit is dropped), encrypted as one Noise
// transport message and carried in one binary WebSocket frame. Also `wire_log`, the debug
// log of frames (BRIDGE_DEBUG_WIRE), which never prints a frame that carries a credential.

#include <cstddef>
#include <cstdint>

// The session values the session-bound frames carry. Filled by the run engine from its
// session record; lengths of 0 mean absent.
struct frame_session {
    const char *id;  // the session's UUID text
    const char *todo_id;
    size_t todo_id_len;
    const char *block_id;
    size_t block_id_len;
    int running;  // the session's step is running
    long shell_pid;
    const char *cwd;
    int truncated;    // this step's output was cut (by the output limiter) or lost
    uint64_t offset;  // position of an output frame's first byte in the session's output
};

// Buffer sizes of the fixed frames.
constexpr size_t FRAME_AUTH_CAP = 2048;
constexpr size_t FRAME_IDENTITY_CAP = 1024;
constexpr size_t FRAME_PONG_CAP = 128;
constexpr size_t FRAME_ACK_CAP = 128;
constexpr size_t FRAME_ERROR_CAP = 1024;
constexpr size_t FRAME_EXIT_CAP = 384;
constexpr size_t FRAME_RUN_STARTED_CAP = 8192;
constexpr size_t FRAME_AWAITING_CAP = 4096;
constexpr size_t FRAME_STEP_DONE_CAP = 512;
constexpr size_t FRAME_FC_ERROR_CAP = 1024;
constexpr size_t FRAME_PREVIEW_ERROR_CAP = 512;
constexpr size_t FRAME_CLOUD_SSH_READY_CAP = 160;

// One line on standard error when BRIDGE_DEBUG_WIRE is set (any value).
void wire_log(const char *label, long len, const uint8_t *bytes);
// True when a received message carries typed input ("input"): a debug log of frames must not
// show it.
bool message_holds_typed_input(const char *text, size_t len);
// True when the frame holds one of the credential key names in quotes.
bool wire_is_credential_frame(const uint8_t *bytes, size_t len);

// Builders: the frame's length, or -1 when it does not fit `cap` (one byte stays free).
long frame_pong(char *buf, size_t cap, const char *request_id, size_t request_id_len);
long frame_ack(char *buf, size_t cap, const char *request_id, size_t request_id_len);
long frame_session_error(char *buf, size_t cap, const char *session_id, size_t session_id_len,
                         const char *block_id, size_t block_id_len, const char *code,
                         const char *message);
long frame_request_error(char *buf, size_t cap, const char *session_id, size_t session_id_len,
                         const char *request_id, size_t request_id_len, const char *code,
                         const char *message);
long frame_output(char *buf, size_t cap, const frame_session *s, const char *b64, size_t b64_len);
long frame_exit(char *buf, size_t cap, const frame_session *s, int code);
long frame_run_started(char *buf, size_t cap, const frame_session *s, int created);
long frame_step_awaiting_input(char *buf, size_t cap, const frame_session *s, int password_prompt,
                               const char *reason);
long frame_step_done(char *buf, size_t cap, const frame_session *s, int has_exit_code,
                     int exit_code, int timed_out);
long frame_fc_result(char *buf, size_t cap, const char *request_id, size_t request_id_len,
                     const char *agent_id, size_t agent_id_len, const char *edge_id,
                     size_t edge_id_len, const char *result, size_t result_len);
long frame_fc_error(char *buf, size_t cap, const char *request_id, size_t request_id_len,
                    const char *agent_id, size_t agent_id_len, const char *edge_id,
                    size_t edge_id_len, const char *error);
// frame_fc_error, with an error text too long for the buffer shortened (at a character
// boundary) to the longest prefix that fits, so a failed call is always answered.
long frame_fc_error_fit(char *buf, size_t cap, const char *request_id, size_t request_id_len,
                        const char *agent_id, size_t agent_id_len, const char *edge_id,
                        size_t edge_id_len, const char *error);
long frame_preview_error(char *buf, size_t cap, const char *request_id, size_t request_id_len,
                         const char *error);
long frame_cloud_ssh_ready(char *buf, size_t cap, const char *cloud_device_id, int ready);
