#pragma once
// The agent's frames on their way out: built by the frame builders, then handed to the
// connection (or, for the frames of live sessions, to the outbox).

#include <cstddef>
#include <cstdint>

#include "bridge/wire/frames.h"

struct bridge_ctx;

// -1 when the WebSocket is closed or the transport not ready (nothing sent); else wire_log
// and the result of noise_send (0 queued).
int agent_send_json(bridge_ctx *ctx, const char *frame, size_t len);
// Sends what the transmit buffer holds now, without waiting for the loop's flush at the end
// of the turn; never blocks.
void agent_flush_now(bridge_ctx *ctx);
// Senders: build in the frame's buffer and hand to agent_send_json. The session-bound ones
// expect the caller to have flushed the session's output batch first where a step ends or
// parks (exit, step_awaiting_input, step_done), so that output precedes them.
int send_pong(bridge_ctx *ctx, const char *request_id, size_t request_id_len);
int send_ack(bridge_ctx *ctx, const char *request_id, size_t request_id_len);
// Both log "error %s: %s" once built; 0 when built, -1 when it did not fit.
int send_session_error(bridge_ctx *ctx, const char *session_id, size_t session_id_len,
                       const char *block_id, size_t block_id_len, const char *code,
                       const char *message);
int send_request_error(bridge_ctx *ctx, const char *session_id, size_t session_id_len,
                       const char *request_id, size_t request_id_len, const char *code,
                       const char *message);
// The bytes (already masked) as output frames from the session's offset on; nothing for a
// count of 0. 0 queued, -1 when memory ran out and output was lost.
int send_output_frame(bridge_ctx *ctx, const frame_session *s, const uint8_t *bytes, size_t count);
int send_exit(bridge_ctx *ctx, const frame_session *s, int code);
int send_run_started(bridge_ctx *ctx, const frame_session *s, int created);
int send_step_awaiting_input(bridge_ctx *ctx, const frame_session *s, int password_prompt,
                             const char *reason);
int send_step_done(bridge_ctx *ctx, const frame_session *s, int has_exit_code, int exit_code,
                   int timed_out);
int send_fc_result(bridge_ctx *ctx, const char *request_id, size_t request_id_len,
                   const char *agent_id, size_t agent_id_len, const char *edge_id,
                   size_t edge_id_len, const char *result, size_t result_len);
int send_fc_error(bridge_ctx *ctx, const char *request_id, size_t request_id_len,
                  const char *agent_id, size_t agent_id_len, const char *edge_id,
                  size_t edge_id_len, const char *error);
int send_preview_error(bridge_ctx *ctx, const char *request_id, size_t request_id_len,
                       const char *error);
