#include "bridge/frames.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/agent.h"
#include "bridge/base64.h"
#include "bridge/dispatch.h"
#include "bridge/json.h"
#include "bridge/outbox.h"

// ---- Sending and the wire log ---------------------------------------------------------------

static const char *const CREDENTIAL_KEYS[] = {
    "\"secret\"",        "\"token\"",  "\"apiToken\"",   "\"apiKey\"",    "\"sessionToken\"",
    "\"authorization\"", "\"cookie\"", "\"set-cookie\"", "\"setCookie\"", "\"x-api-key\"",
};

bool wire_is_credential_frame(const uint8_t *bytes, size_t len) {
    for (const char *key : CREDENTIAL_KEYS) {
        if (memmem(bytes, len, key, std::strlen(key))) return true;
    }
    return false;
}

void wire_log(const char *label, long len, const uint8_t *bytes) {
    if (!std::getenv("BRIDGE_DEBUG_WIRE")) return;
    const size_t n = len > 0 ? static_cast<size_t>(len) : 0;
    if (wire_is_credential_frame(bytes, n)) {
        std::fprintf(stderr, "%s (%ld) <redacted: credential frame>\n", label, len);
    } else if (message_holds_typed_input(reinterpret_cast<const char *>(bytes), n)) {
        // What the user types into a command (a password, say) never reaches the log.
        std::fprintf(stderr, "%s (%ld) <redacted: typed input>\n", label, len);
    } else {
        std::fprintf(stderr, "%s (%ld) %.*s\n", label, len, static_cast<int>(n > 512 ? 512 : n),
                     reinterpret_cast<const char *>(bytes));
    }
}

int agent_send_json(bridge_ctx *ctx, const char *frame, size_t len) {
    if (ctx->ws.closed || !ctx->noise.transport_ready) return -1;
    wire_log("\xE2\x86\x92 send", static_cast<long>(len), reinterpret_cast<const uint8_t *>(frame));
    return noise_send(&ctx->noise, &ctx->ws, reinterpret_cast<const uint8_t *>(frame), len);
}

void agent_pump_outbox(bridge_ctx *ctx) {
    if (ctx->authenticated) outbox_pump(&ctx->outbox, &ctx->noise, &ctx->ws);
}

void agent_flush_now(bridge_ctx *ctx) {
    // A failed send keeps its bytes queued, so the loop's own flush meets the failure again
    // and ends the attempt.
    if (ctx->ws.tx_len && !ctx->ws.closed) ws_flush(&ctx->ws);
}

// The frames of live sessions go through the outbox: held while no connection is
// authenticated, handed over in order once one is.
static int agent_send_session_json(bridge_ctx *ctx, const char *frame, size_t len, int essential) {
    if (outbox_push(&ctx->outbox, frame, len, essential) != 0) return -1;
    agent_pump_outbox(ctx);
    return 0;
}

// ---- Builders -------------------------------------------------------------------------------
// A builder is a chain of appends; the first that does not fit drops the whole frame.

namespace {

struct frame_writer {
    char *buf;
    size_t cap;
    size_t pos;
    bool ok;

    frame_writer &raw(const char *text) {
        if (ok) ok = json_append_raw(buf, cap, &pos, text, std::strlen(text)) == 0;
        return *this;
    }
    frame_writer &raw(const char *text, size_t len) {
        if (ok) ok = json_append_raw(buf, cap, &pos, text, len) == 0;
        return *this;
    }
    frame_writer &str(const char *text, long len = -1) {
        if (ok) ok = json_append_string(buf, cap, &pos, text ? text : "", text ? len : 0) == 0;
        return *this;
    }
    frame_writer &num(long long v) {
        if (ok) ok = json_append_int(buf, cap, &pos, v) == 0;
        return *this;
    }
    frame_writer &boolean(int v) {
        if (ok) ok = json_append_bool(buf, cap, &pos, v) == 0;
        return *this;
    }
    // ,"key":"value" when the value is present.
    frame_writer &opt_str(const char *key, const char *text, size_t len) {
        if (text && len) raw(key).str(text, static_cast<long>(len));
        return *this;
    }
    frame_writer &todo(const frame_session *s) {
        if (ok) ok = append_todo_id(buf, cap, &pos, s) == 0;
        return *this;
    }
    long done() const { return ok ? static_cast<long>(pos) : -1; }
};

frame_writer writer(char *buf, size_t cap) {
    return frame_writer{buf, cap, 0, true};
}

}  // namespace

int append_todo_id(char *buf, size_t cap, size_t *pos, const frame_session *s) {
    if (!s->todo_id || s->todo_id_len == 0) return 0;
    if (json_append_raw(buf, cap, pos, ",\"todoId\":", 10) != 0) return -1;
    return json_append_string(buf, cap, pos, s->todo_id, static_cast<long>(s->todo_id_len));
}

long frame_pong(char *buf, size_t cap, const char *request_id, size_t request_id_len) {
    return writer(buf, cap)
        .raw("{\"type\":\"pong\"")
        .opt_str(",\"requestId\":", request_id, request_id_len)
        .raw("}")
        .done();
}

long frame_ack(char *buf, size_t cap, const char *request_id, size_t request_id_len) {
    return writer(buf, cap)
        .raw("{\"type\":\"ack\",\"requestId\":")
        .str(request_id, static_cast<long>(request_id_len))
        .raw("}")
        .done();
}

long frame_session_error(char *buf, size_t cap, const char *session_id, size_t session_id_len,
                         const char *block_id, size_t block_id_len, const char *code,
                         const char *message) {
    return writer(buf, cap)
        .raw("{\"type\":\"error\"")
        .opt_str(",\"sessionId\":", session_id, session_id_len)
        .opt_str(",\"blockId\":", block_id, block_id_len)
        .raw(",\"code\":")
        .str(code)
        .raw(",\"message\":")
        .str(message)
        .raw("}")
        .done();
}

long frame_request_error(char *buf, size_t cap, const char *session_id, size_t session_id_len,
                         const char *request_id, size_t request_id_len, const char *code,
                         const char *message) {
    return writer(buf, cap)
        .raw("{\"type\":\"error\"")
        .opt_str(",\"sessionId\":", session_id, session_id_len)
        .raw(",\"requestId\":")
        .str(request_id, static_cast<long>(request_id_len))
        .raw(",\"code\":")
        .str(code)
        .raw(",\"message\":")
        .str(message)
        .raw("}")
        .done();
}

long frame_output(char *buf, size_t cap, const frame_session *s, const char *b64, size_t b64_len) {
    frame_writer w = writer(buf, cap);
    w.raw("{\"type\":\"output\",\"sessionId\":").str(s->id).todo(s);
    if (s->running) w.opt_str(",\"blockId\":", s->block_id, s->block_id_len);
    return w.raw(",\"data\":").str(b64, static_cast<long>(b64_len)).raw("}").done();
}

long frame_exit(char *buf, size_t cap, const frame_session *s, int code) {
    return writer(buf, cap)
        .raw("{\"type\":\"exit\",\"sessionId\":")
        .str(s->id)
        .todo(s)
        .opt_str(",\"blockId\":", s->block_id, s->block_id_len)
        .raw(",\"code\":")
        .num(code)
        .raw("}")
        .done();
}

// "sessionId", "todoId"?, "blockId", "shellPid": the head every step frame shares.
static frame_writer &step_head(frame_writer &w, const char *type, const frame_session *s) {
    return w.raw("{\"type\":\"")
        .raw(type)
        .raw("\",\"sessionId\":")
        .str(s->id)
        .todo(s)
        .raw(",\"blockId\":")
        .str(s->block_id, static_cast<long>(s->block_id_len))
        .raw(",\"shellPid\":")
        .num(s->shell_pid);
}

long frame_run_started(char *buf, size_t cap, const frame_session *s, int created) {
    frame_writer w = writer(buf, cap);
    return step_head(w, "run_started", s)
        .raw(",\"created\":")
        .boolean(created)
        .raw(",\"cwd\":")
        .str(s->cwd)
        .raw("}")
        .done();
}

long frame_step_awaiting_input(char *buf, size_t cap, const frame_session *s, int password_prompt,
                               const char *reason) {
    frame_writer w = writer(buf, cap);
    // This platform cannot name what waits on the terminal, so "stdinWaiter" never appears.
    return step_head(w, "step_awaiting_input", s)
        .raw(",\"passwordPrompt\":")
        .boolean(password_prompt)
        .raw(",\"reason\":")
        .str(reason)
        .raw(",\"truncated\":")
        .boolean(s->truncated)
        .raw("}")
        .done();
}

long frame_step_done(char *buf, size_t cap, const frame_session *s, int has_exit_code,
                     int exit_code, int timed_out) {
    frame_writer w = writer(buf, cap);
    step_head(w, "step_done", s).raw(",\"exitCode\":");
    if (has_exit_code) {
        w.num(exit_code);
    } else {
        w.raw("null");
    }
    return w.raw(",\"timedOut\":")
        .boolean(timed_out)
        .raw(",\"truncated\":")
        .boolean(s->truncated)
        .raw("}")
        .done();
}

static frame_writer &fc_head(frame_writer &w, const char *request_id, size_t request_id_len,
                             const char *agent_id, size_t agent_id_len, const char *edge_id,
                             size_t edge_id_len) {
    return w.raw("{\"type\":\"FUNCTION_CALL_RESULT_AGENT\",\"payload\":{\"requestId\":")
        .str(request_id, static_cast<long>(request_id_len))
        .opt_str(",\"agentId\":", agent_id, agent_id_len)
        .opt_str(",\"edgeId\":", edge_id, edge_id_len);
}

long frame_fc_result(char *buf, size_t cap, const char *request_id, size_t request_id_len,
                     const char *agent_id, size_t agent_id_len, const char *edge_id,
                     size_t edge_id_len, const char *result, size_t result_len) {
    frame_writer w = writer(buf, cap);
    return fc_head(w, request_id, request_id_len, agent_id, agent_id_len, edge_id, edge_id_len)
        .raw(",\"success\":true,\"result\":")
        .raw(result, result_len)
        .raw("}}")
        .done();
}

long frame_fc_error(char *buf, size_t cap, const char *request_id, size_t request_id_len,
                    const char *agent_id, size_t agent_id_len, const char *edge_id,
                    size_t edge_id_len, const char *error) {
    frame_writer w = writer(buf, cap);
    return fc_head(w, request_id, request_id_len, agent_id, agent_id_len, edge_id, edge_id_len)
        .raw(",\"success\":false,\"error\":")
        .str(error)
        .raw("}}")
        .done();
}

long frame_preview_error(char *buf, size_t cap, const char *request_id, size_t request_id_len,
                         const char *error) {
    return writer(buf, cap)
        .raw("{\"type\":\"preview:http_response_chunk\",\"payload\":{\"requestId\":")
        .str(request_id, static_cast<long>(request_id_len))
        .raw(",\"seq\":0,\"done\":true,\"error\":")
        .str(error)
        .raw("}}")
        .done();
}

long frame_cloud_ssh_ready(char *buf, size_t cap, const char *cloud_device_id, int ready) {
    return writer(buf, cap)
        .raw("{\"type\":\"cloud_ssh_ready\",\"cloudDeviceId\":")
        .str(cloud_device_id)
        .raw(",\"ready\":")
        .boolean(ready)
        .raw("}")
        .done();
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

static void send_output(bridge_ctx *ctx, const frame_session *s, const uint8_t *bytes, size_t count,
                        int essential);

// Output the outbox had to leave out for this session is told, in the limiter's words, before
// the session's next frame.
static void send_cut_note(bridge_ctx *ctx, const frame_session *s) {
    const uint64_t dropped = outbox_cut_take(&ctx->outbox, s->id);
    if (dropped == 0) return;
    char note[96];
    const int k = std::snprintf(note, sizeof note, "\n\n... [truncated %zu chars] ...\n\n",
                                static_cast<size_t>(dropped));
    if (k > 0)
        send_output(ctx, s, reinterpret_cast<const uint8_t *>(note), static_cast<size_t>(k), 1);
}

void send_output_frame(bridge_ctx *ctx, const frame_session *s, const uint8_t *bytes,
                       size_t count) {
    send_cut_note(ctx, s);
    send_output(ctx, s, bytes, count, 0);
}

static void send_output(bridge_ctx *ctx, const frame_session *s, const uint8_t *bytes, size_t count,
                        int essential) {
    if (count == 0) return;
    const size_t b64_cap = b64_encoded_cap(count);
    if (b64_cap == 0) return;
    char *b64 = static_cast<char *>(std::malloc(b64_cap));
    char *frame = static_cast<char *>(std::malloc(b64_cap + 256));
    if (b64 && frame) {
        const size_t b64_len = b64_encode(bytes, count, b64, b64_cap);
        if (b64_len > 0) {
            const long n = frame_output(frame, b64_cap + 256, s, b64, b64_len);
            if (n > 0 &&
                agent_send_session_json(ctx, frame, static_cast<size_t>(n), essential) != 0) {
                outbox_cut_add(&ctx->outbox, s->id, count);
            }
        }
    }
    std::free(b64);
    std::free(frame);
}

int send_exit(bridge_ctx *ctx, const frame_session *s, int code) {
    send_cut_note(ctx, s);
    char buf[FRAME_EXIT_CAP];
    std::fprintf(stderr, "PTY exited: %s code=%d\n", s->id, code);
    const long n = frame_exit(buf, sizeof buf, s, code);
    return n < 0 ? -1 : agent_send_session_json(ctx, buf, static_cast<size_t>(n), 1);
}

int send_run_started(bridge_ctx *ctx, const frame_session *s, int created) {
    send_cut_note(ctx, s);
    char buf[FRAME_RUN_STARTED_CAP];
    const long n = frame_run_started(buf, sizeof buf, s, created);
    if (n < 0) {
        std::fprintf(stderr,
                     "run_started serialization overflow for %s \xE2\x80\x94 frame dropped\n",
                     s->id);
        return -1;
    }
    return agent_send_session_json(ctx, buf, static_cast<size_t>(n), 1);
}

int send_step_awaiting_input(bridge_ctx *ctx, const frame_session *s, int password_prompt,
                             const char *reason) {
    send_cut_note(ctx, s);
    char buf[FRAME_AWAITING_CAP];
    const long n = frame_step_awaiting_input(buf, sizeof buf, s, password_prompt, reason);
    return n < 0 ? -1 : agent_send_session_json(ctx, buf, static_cast<size_t>(n), 1);
}

int send_step_done(bridge_ctx *ctx, const frame_session *s, int has_exit_code, int exit_code,
                   int timed_out) {
    send_cut_note(ctx, s);
    char buf[FRAME_STEP_DONE_CAP];
    const long n = frame_step_done(buf, sizeof buf, s, has_exit_code, exit_code, timed_out);
    const int r = n < 0 ? -1 : agent_send_session_json(ctx, buf, static_cast<size_t>(n), 1);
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

long frame_fc_error_fit(char *buf, size_t cap, const char *request_id, size_t request_id_len,
                        const char *agent_id, size_t agent_id_len, const char *edge_id,
                        size_t edge_id_len, const char *error) {
    long n = frame_fc_error(buf, cap, request_id, request_id_len, agent_id, agent_id_len, edge_id,
                            edge_id_len, error);
    if (n >= 0) return n;
    // The backend waits for every function call's answer, so a text too long for the frame
    // (a denial naming a deep path) is shortened, at a character boundary, to the longest
    // prefix that fits; the frame itself is never cut.
    char cut[FRAME_FC_ERROR_CAP];
    size_t lo = 0, hi = strnlen(error, sizeof cut - 1);
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        while (mid > lo && (static_cast<unsigned char>(error[mid]) & 0xC0) == 0x80) --mid;
        if (mid == lo) break;
        std::memcpy(cut, error, mid);
        cut[mid] = '\0';
        if (frame_fc_error(buf, cap, request_id, request_id_len, agent_id, agent_id_len, edge_id,
                           edge_id_len, cut) >= 0) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    std::memcpy(cut, error, lo);
    cut[lo] = '\0';
    return frame_fc_error(buf, cap, request_id, request_id_len, agent_id, agent_id_len, edge_id,
                          edge_id_len, cut);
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
