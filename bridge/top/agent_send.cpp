#include "bridge/top/agent_send.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/base64.h"
#include "bridge/base/net.h"
#include "bridge/top/agent.h"
#include "bridge/wire/outbox.h"

int agent_send_json(bridge_ctx *ctx, const char *frame, size_t len) {
    if (ws_is_closed(&ctx->ws) || !ctx->noise.transport_ready) return -1;
    wire_log("\xE2\x86\x92 send", static_cast<long>(len), reinterpret_cast<const uint8_t *>(frame));
    return noise_send(&ctx->noise, &ctx->ws, reinterpret_cast<const uint8_t *>(frame), len);
}

void agent_pump_outbox(bridge_ctx *ctx) {
    if (ctx->authenticated) outbox_pump(&ctx->outbox, &ctx->noise, &ctx->ws);
}

void agent_flush_now(bridge_ctx *ctx) {
    // A failed send keeps its bytes queued, so the loop's own flush meets the failure again
    // and ends the attempt.
    if (ws_tx_queued(&ctx->ws) && !ws_is_closed(&ctx->ws)) ws_flush(&ctx->ws);
}

// The frames of live sessions go through the outbox: held while no connection is
// authenticated, handed over in order once one is, and kept until the server has read them.
static int agent_send_session_json(bridge_ctx *ctx, const frame_session *s, const char *frame,
                                   size_t len) {
    if (outbox_push(&ctx->outbox, s->id, frame, len) != 0) return -1;
    agent_pump_outbox(ctx);
    return 0;
}

// ---- Senders --------------------------------------------------------------------------------

int send_pong(bridge_ctx *ctx, const char *request_id, size_t request_id_len) {
    char buf[FRAME_PONG_CAP];
    const long n = frame_pong(buf, sizeof buf, request_id, request_id_len);
    return n < 0 ? -1 : agent_send_json(ctx, buf, static_cast<size_t>(n));
}

int send_ack(bridge_ctx *ctx, const char *request_id, size_t request_id_len) {
    char buf[FRAME_ACK_CAP];
    const long n = frame_ack(buf, sizeof buf, request_id, request_id_len);
    return n < 0 ? -1 : agent_send_json(ctx, buf, static_cast<size_t>(n));
}

int send_session_error(bridge_ctx *ctx, const char *session_id, size_t session_id_len,
                       const char *block_id, size_t block_id_len, const char *code,
                       const char *message) {
    char buf[FRAME_ERROR_CAP];
    const long n = frame_session_error(buf, sizeof buf, session_id, session_id_len, block_id,
                                       block_id_len, code, message);
    if (n < 0) return -1;
    std::fprintf(stderr, "error %s: %s\n", code, message);
    agent_send_json(ctx, buf, static_cast<size_t>(n));
    return 0;
}

int send_request_error(bridge_ctx *ctx, const char *session_id, size_t session_id_len,
                       const char *request_id, size_t request_id_len, const char *code,
                       const char *message) {
    char buf[FRAME_ERROR_CAP];
    const long n = frame_request_error(buf, sizeof buf, session_id, session_id_len, request_id,
                                       request_id_len, code, message);
    if (n < 0) return -1;
    std::fprintf(stderr, "error %s: %s\n", code, message);
    agent_send_json(ctx, buf, static_cast<size_t>(n));
    return 0;
}

// Output bytes per frame at most: their base64 and the keys stay well inside the Noise send
// limit, so no output frame is ever too big to leave.
constexpr size_t OUTPUT_FRAME_BYTES = 40000;

static int send_output_piece(bridge_ctx *ctx, const frame_session *s, const uint8_t *bytes,
                             size_t count) {
    const size_t b64_cap = b64_encoded_cap(count);
    if (b64_cap == 0) return -1;
    // The ids may grow sixfold when escaped.
    const size_t cap = b64_cap + 256 + 6 * (s->todo_id_len + s->block_id_len);
    char *b64 = static_cast<char *>(std::malloc(b64_cap));
    char *frame = static_cast<char *>(std::malloc(cap));
    int r = -1;
    if (b64 && frame) {
        const size_t b64_len = b64_encode(bytes, count, b64, b64_cap);
        if (b64_len > 0) {
            const long n = frame_output(frame, cap, s, b64, b64_len);
            if (n > 0) r = agent_send_session_json(ctx, s, frame, static_cast<size_t>(n));
        }
    }
    std::free(b64);
    std::free(frame);
    return r;
}

int send_output_frame(bridge_ctx *ctx, const frame_session *s, const uint8_t *bytes, size_t count) {
    frame_session piece = *s;
    int r = 0;
    for (size_t at = 0; at < count; at += OUTPUT_FRAME_BYTES) {
        const size_t n = count - at < OUTPUT_FRAME_BYTES ? count - at : OUTPUT_FRAME_BYTES;
        piece.offset = s->offset + at;
        if (send_output_piece(ctx, &piece, bytes + at, n) != 0) r = -1;
    }
    return r;
}

int send_exit(bridge_ctx *ctx, const frame_session *s, int code) {
    char buf[FRAME_EXIT_CAP];
    std::fprintf(stderr, "PTY exited: %s code=%d\n", s->id, code);
    const long n = frame_exit(buf, sizeof buf, s, code);
    return n < 0 ? -1 : agent_send_session_json(ctx, s, buf, static_cast<size_t>(n));
}

int send_run_started(bridge_ctx *ctx, const frame_session *s, int created) {
    char buf[FRAME_RUN_STARTED_CAP];
    const long n = frame_run_started(buf, sizeof buf, s, created);
    if (n < 0) {
        std::fprintf(stderr,
                     "run_started serialization overflow for %s \xE2\x80\x94 frame dropped\n",
                     s->id);
        return -1;
    }
    return agent_send_session_json(ctx, s, buf, static_cast<size_t>(n));
}

int send_step_awaiting_input(bridge_ctx *ctx, const frame_session *s, int password_prompt,
                             const char *reason) {
    char buf[FRAME_AWAITING_CAP];
    const long n = frame_step_awaiting_input(buf, sizeof buf, s, password_prompt, reason);
    return n < 0 ? -1 : agent_send_session_json(ctx, s, buf, static_cast<size_t>(n));
}

int send_step_done(bridge_ctx *ctx, const frame_session *s, int has_exit_code, int exit_code,
                   int timed_out) {
    char buf[FRAME_STEP_DONE_CAP];
    const long n = frame_step_done(buf, sizeof buf, s, has_exit_code, exit_code, timed_out);
    const int r = n < 0 ? -1 : agent_send_session_json(ctx, s, buf, static_cast<size_t>(n));
    // The step's output and its end leave now, before the session's teardown and the rest of
    // the turn.
    agent_flush_now(ctx);
    return r;
}

int send_fc_result(bridge_ctx *ctx, const char *request_id, size_t request_id_len,
                   const char *agent_id, size_t agent_id_len, const char *edge_id,
                   size_t edge_id_len, const char *result, size_t result_len) {
    const size_t cap = result_len + 6 * (request_id_len + agent_id_len + edge_id_len) + 128;
    char *buf = static_cast<char *>(std::malloc(cap));
    if (!buf) return -1;
    const long n = frame_fc_result(buf, cap, request_id, request_id_len, agent_id, agent_id_len,
                                   edge_id, edge_id_len, result, result_len);
    const int r = n < 0 ? -1 : agent_send_json(ctx, buf, static_cast<size_t>(n));
    std::free(buf);
    return r;
}

int send_fc_error(bridge_ctx *ctx, const char *request_id, size_t request_id_len,
                  const char *agent_id, size_t agent_id_len, const char *edge_id,
                  size_t edge_id_len, const char *error) {
    std::fprintf(stderr, "function_call_error: %s\n", error);
    // The ids are echoed whole, so the frame grows with them: a request the backend can make
    // is always answered.
    const size_t cap = FRAME_FC_ERROR_CAP + 6 * (request_id_len + agent_id_len + edge_id_len);
    char *buf = static_cast<char *>(std::malloc(cap));
    if (!buf) return -1;
    const long n = frame_fc_error_fit(buf, cap, request_id, request_id_len, agent_id, agent_id_len,
                                      edge_id, edge_id_len, error);
    const int r = n < 0 ? -1 : agent_send_json(ctx, buf, static_cast<size_t>(n));
    std::free(buf);
    return r;
}

int send_preview_error(bridge_ctx *ctx, const char *request_id, size_t request_id_len,
                       const char *error) {
    char buf[FRAME_PREVIEW_ERROR_CAP];
    const long n = frame_preview_error(buf, sizeof buf, request_id, request_id_len, error);
    return n < 0 ? -1 : agent_send_json(ctx, buf, static_cast<size_t>(n));
}
