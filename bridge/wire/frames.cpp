#include "bridge/wire/frames.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/base64.h"
#include "bridge/base/json.h"

// ---- Sending and the wire log ---------------------------------------------------------------

static const char *const CREDENTIAL_KEYS[] = {
    "\"secret\"",        "\"token\"",  "\"apiToken\"",   "\"apiKey\"",    "\"sessionToken\"",
    "\"authorization\"", "\"cookie\"", "\"set-cookie\"", "\"setCookie\"", "\"x-api-key\"",
};

bool message_holds_typed_input(const char *text, size_t len) {
    json_span type;
    return json_get_string_span(text, len, "type", &type) && type.len == 5 &&
           std::memcmp(type.ptr, "input", 5) == 0;
}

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

// ---- Builders -------------------------------------------------------------------------------
// A builder is one json_writer chain; the first piece that does not fit drops the whole frame.

// ,"todoId":"..." when the session has a todo id.
static json_writer &todo(json_writer &w, const frame_session *s) {
    return w.opt_str(",\"todoId\":", s->todo_id, s->todo_id_len);
}

long frame_pong(char *buf, size_t cap, const char *request_id, size_t request_id_len) {
    return json_writer_at(buf, cap)
        .raw("{\"type\":\"pong\"")
        .opt_str(",\"requestId\":", request_id, request_id_len)
        .raw("}")
        .done();
}

long frame_ack(char *buf, size_t cap, const char *request_id, size_t request_id_len) {
    return json_writer_at(buf, cap)
        .raw("{\"type\":\"ack\",\"requestId\":")
        .str(request_id, static_cast<long>(request_id_len))
        .raw("}")
        .done();
}

long frame_session_error(char *buf, size_t cap, const char *session_id, size_t session_id_len,
                         const char *block_id, size_t block_id_len, const char *code,
                         const char *message) {
    return json_writer_at(buf, cap)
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
    return json_writer_at(buf, cap)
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
    json_writer w = json_writer_at(buf, cap);
    todo(w.raw("{\"type\":\"output\",\"sessionId\":").str(s->id), s);
    if (s->running) w.opt_str(",\"blockId\":", s->block_id, s->block_id_len);
    w.raw(",\"offset\":").num(static_cast<long long>(s->offset));
    return w.raw(",\"data\":").str(b64, static_cast<long>(b64_len)).raw("}").done();
}

long frame_exit(char *buf, size_t cap, const frame_session *s, int code) {
    json_writer w = json_writer_at(buf, cap);
    return todo(w.raw("{\"type\":\"exit\",\"sessionId\":").str(s->id), s)
        .opt_str(",\"blockId\":", s->block_id, s->block_id_len)
        .raw(",\"code\":")
        .num(code)
        .raw("}")
        .done();
}

// "sessionId", "todoId"?, "blockId", "shellPid": the head every step frame shares.
static json_writer &step_head(json_writer &w, const char *type, const frame_session *s) {
    w.raw("{\"type\":\"").raw(type).raw("\",\"sessionId\":").str(s->id);
    return todo(w, s)
        .raw(",\"blockId\":")
        .str(s->block_id, static_cast<long>(s->block_id_len))
        .raw(",\"shellPid\":")
        .num(s->shell_pid);
}

long frame_run_started(char *buf, size_t cap, const frame_session *s, int created) {
    json_writer w = json_writer_at(buf, cap);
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
    json_writer w = json_writer_at(buf, cap);
    step_head(w, "step_awaiting_input", s)
        .raw(",\"passwordPrompt\":")
        .boolean(password_prompt)
        .raw(",\"reason\":")
        .str(reason);
    return w.raw(",\"truncated\":").boolean(s->truncated).raw("}").done();
}

long frame_step_done(char *buf, size_t cap, const frame_session *s, int has_exit_code,
                     int exit_code, int timed_out) {
    json_writer w = json_writer_at(buf, cap);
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

static json_writer &fc_head(json_writer &w, const char *request_id, size_t request_id_len,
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
    json_writer w = json_writer_at(buf, cap);
    return fc_head(w, request_id, request_id_len, agent_id, agent_id_len, edge_id, edge_id_len)
        .raw(",\"success\":true,\"result\":")
        .raw(result, result_len)
        .raw("}}")
        .done();
}

long frame_fc_error(char *buf, size_t cap, const char *request_id, size_t request_id_len,
                    const char *agent_id, size_t agent_id_len, const char *edge_id,
                    size_t edge_id_len, const char *error) {
    json_writer w = json_writer_at(buf, cap);
    return fc_head(w, request_id, request_id_len, agent_id, agent_id_len, edge_id, edge_id_len)
        .raw(",\"success\":false,\"error\":")
        .str(error)
        .raw("}}")
        .done();
}

long frame_preview_error(char *buf, size_t cap, const char *request_id, size_t request_id_len,
                         const char *error) {
    return json_writer_at(buf, cap)
        .raw("{\"type\":\"preview:http_response_chunk\",\"payload\":{\"requestId\":")
        .str(request_id, static_cast<long>(request_id_len))
        .raw(",\"seq\":0,\"done\":true,\"error\":")
        .str(error)
        .raw("}}")
        .done();
}

long frame_cloud_ssh_ready(char *buf, size_t cap, const char *cloud_device_id, int ready) {
    return json_writer_at(buf, cap)
        .raw("{\"type\":\"cloud_ssh_ready\",\"cloudDeviceId\":")
        .str(cloud_device_id)
        .raw(",\"ready\":")
        .boolean(ready)
        .raw("}")
        .done();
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
