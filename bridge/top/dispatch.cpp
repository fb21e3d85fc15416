#include "bridge/top/dispatch.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <memory>

#include "bridge/base/base64.h"
#include "bridge/base/json.h"
#include "bridge/runs/files.h"

#include "bridge/device/policy.h"
#include "bridge/runs/session.h"
#include "bridge/runs/start_gate.h"
#include "bridge/runs/tick.h"

namespace {

const size_t kFcIdMax = 79;        // agentId and edgeId kept for the answer
const size_t kRequestIdMax = 256;  // a preview request id that can still be answered
const size_t kUnknownFunctionMax = 159;
const char *const kRandomUnavailable = "random source unavailable";

struct span {
    const char *ptr;
    size_t len;
};

bool is_id_char(char c, bool model) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c == '_' || c == '.' || c == '-') return true;
    return model && (c == ':' || c == '/');
}

bool chars_valid(const char *s, size_t len, size_t max, bool model) {
    if (len < 1 || len > max) return false;
    for (size_t i = 0; i < len; i++)
        if (!is_id_char(s[i], model)) return false;
    return true;
}

bool get_string(const char *t, size_t n, const char *key, span *out) {
    json_span v;
    if (!json_get_string_span(t, n, key, &v)) return false;
    out->ptr = v.ptr;
    out->len = v.len;
    return true;
}

// A string member unescaped into a fresh buffer (NUL-terminated); NULL when out of memory or
// malformed.
char *unescape_alloc(span v, size_t *out_len) {
    char *buf = static_cast<char *>(std::malloc(v.len + 1));
    if (!buf) return nullptr;
    long n = json_unescape(v.ptr, v.len, buf, v.len + 1);
    if (n < 0) {
        std::free(buf);
        return nullptr;
    }
    buf[n] = '\0';
    *out_len = static_cast<size_t>(n);
    return buf;
}

// The exact number of bytes b64_decode would produce (blanks skipped, "=" ends the input).
size_t b64_decoded_len(const char *s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < n && s[i] != '='; i++) {
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n') chars++;
    }
    size_t rem = chars % 4;
    return chars / 4 * 3 + (rem == 2 ? 1 : rem == 3 ? 2 : 0);
}

void session_error(dispatch_ctx *ctx, const char *sid, size_t sid_len, const char *bid,
                   size_t bid_len, const char *code, const char *message) {
    if (ctx->frames.session_error)
        ctx->frames.session_error(ctx->frames.arg, sid, sid_len, bid, bid_len, code, message);
}

// Errors of input and detach: the request form with a valid request id, else the session form.
void request_or_session_error(dispatch_ctx *ctx, span rid, const char *sid, size_t sid_len,
                              const char *code, const char *message) {
    if (rid.len > 0) {
        if (ctx->frames.request_error)
            ctx->frames.request_error(ctx->frames.arg, sid, sid_len, rid.ptr, rid.len, code,
                                      message);
    } else {
        session_error(ctx, sid, sid_len, nullptr, 0, code, message);
    }
}

// ---- run ------------------------------------------------------------------------------------

struct id_rule {
    const char *key;
    const char *code;
    const char *message;
    bool model;
};

const id_rule kRunIds[] = {
    {"todoId", "INVALID_TODO_ID", "todoId must be 1-64 chars of [A-Za-z0-9_.-]", false},
    {"agentSettingsId", "INVALID_AGENT_ID", "agentSettingsId must be 1-64 chars of [A-Za-z0-9_.-]",
     false},
    {"modelId", "INVALID_MODEL_ID", "modelId must be 1-128 chars of [A-Za-z0-9_.:/-]", true},
    {"frontendId", "INVALID_FRONTEND_ID", "frontendId must be 1-64 chars of [A-Za-z0-9_.-]", false},
    {"frontendKind", "INVALID_FRONTEND_KIND", "frontendKind must be 1-64 chars of [A-Za-z0-9_.-]",
     false},
    {"groupTag", "INVALID_GROUP_ID", "groupTag must be 1-64 chars of [A-Za-z0-9_.-]", false},
    {"projectId", "INVALID_PROJECT_ID", "projectId must be 1-64 chars of [A-Za-z0-9_.-]", false},
    {"chatMessageId", "INVALID_MESSAGE_ID", "chatMessageId must be 1-64 chars of [A-Za-z0-9_.-]",
     false},
    {"chatBlockId", "INVALID_CHAT_BLOCK_ID", "chatBlockId must be 1-64 chars of [A-Za-z0-9_.-]",
     false},
};
// The table's rows by index; the first seven are the session's own ids.
enum {
    ID_TODO = SESSION_TODO_ID,
    ID_AGENT = SESSION_AGENT_SETTINGS_ID,
    ID_MODEL = SESSION_MODEL_ID,
    ID_FRONTEND = SESSION_FRONTEND_ID,
    ID_KIND = SESSION_FRONTEND_KIND,
    ID_GROUP = SESSION_GROUP_TAG,
    ID_PROJECT = SESSION_PROJECT_ID,
    ID_MSG,
    ID_CHAT,
};
const size_t kRunIdCount = sizeof kRunIds / sizeof kRunIds[0];

struct run_request {
    span block;
    uint8_t *cmd;
    size_t cmd_len;
    bool id_present[kRunIdCount];
    span ids[kRunIdCount];
};

// The working directory of a new session; false when the run is refused (error sent).
bool settle_cwd(dispatch_ctx *ctx, const char *t, size_t n, span block, char *cwd, size_t cap) {
    char given[SESSION_CWD_MAX];
    size_t given_len = 0;
    bool has = json_get_string(t, n, "cwd", given, sizeof given, &given_len) == 1;
    const policy_state *policy = policy_get();
    char denial[512];
    if (policy->present && policy->unusable) {
        policy_denial_text(has ? given : "(shell)", denial, sizeof denial);
        session_error(ctx, nullptr, 0, block.ptr, block.len, "POLICY_DENIED", denial);
        return false;
    }
    if (has) {
        struct stat st;
        if (stat(given, &st) != 0 || !S_ISDIR(st.st_mode)) {
            char msg[SESSION_CWD_MAX + 160];
            std::snprintf(msg, sizeof msg,
                          "configured workspace path does not exist on this machine: %s — fix the "
                          "workspace path in agent settings",
                          given);
            session_error(ctx, nullptr, 0, block.ptr, block.len, "INVALID_CWD", msg);
            return false;
        }
        if (!policy_allows_path(given)) {
            policy_denial_text(given, denial, sizeof denial);
            session_error(ctx, nullptr, 0, block.ptr, block.len, "POLICY_DENIED", denial);
            return false;
        }
        std::snprintf(cwd, cap, "%s", given);
        return true;
    }
    const char *def = policy_default_cwd();
    std::snprintf(cwd, cap, "%s", def && *def ? def : run_scratch_dir());
    return true;
}

void handle_run(dispatch_ctx *ctx, const char *t, size_t n) {
    run_request rq = {};
    span sid = {nullptr, 0};
    bool named = get_string(t, n, "sessionId", &sid) && sid.len > 0;
    if (!get_string(t, n, "blockId", &rq.block)) {
        session_error(ctx, nullptr, 0, nullptr, 0, "MISSING_BLOCK_ID", "run requires blockId");
        return;
    }
    const span block = rq.block;
    span cmd64;
    if (!get_string(t, n, "cmdB64", &cmd64)) {
        session_error(ctx, nullptr, 0, block.ptr, block.len, "MISSING_CMD", "run requires cmdB64");
        return;
    }
    size_t text_len = 0;
    char *text = unescape_alloc(cmd64, &text_len);
    rq.cmd = static_cast<uint8_t *>(std::malloc(cmd64.len + 4));
    if (!text || !rq.cmd) {
        std::free(text);
        std::free(rq.cmd);
        session_error(ctx, nullptr, 0, block.ptr, block.len, "OOM", "out of memory");
        return;
    }
    rq.cmd_len = b64_decode(text, text_len, rq.cmd, cmd64.len + 4);
    std::free(text);
    if (text_len > 0 && rq.cmd_len == 0) {
        std::free(rq.cmd);
        session_error(ctx, nullptr, 0, block.ptr, block.len, "INVALID_BASE64",
                      "cmdB64 is not valid base64");
        return;
    }

    session *s = nullptr;
    bool created = false;
    int adopted = 0;
    if (named) {
        if (!uuid_text_valid(sid.ptr, sid.len)) {
            session_error(ctx, nullptr, 0, block.ptr, block.len, "INVALID_SESSION_ID",
                          "sessionId must be a UUID");
            std::free(rq.cmd);
            return;
        }
        s = session_find(ctx->runs, sid.ptr, sid.len);
        if (!s) {
            session_error(ctx, sid.ptr, sid.len, block.ptr, block.len, "SESSION_NOT_FOUND",
                          "no session for sessionId");
            std::free(rq.cmd);
            return;
        }
        if (s->step_state == 1) {
            session_error(ctx, sid.ptr, sid.len, block.ptr, block.len, "SESSION_BUSY",
                          "session already running a step");
            std::free(rq.cmd);
            return;
        }
        std::fprintf(stderr, "PTY resumed %s (run, state=%d)\n", s->id, s->step_state);
    } else {
        s = session_choose_slot(ctx->runs);
        if (!s) {
            char msg[64];
            std::snprintf(msg, sizeof msg, "all %d sessions busy", ctx->runs->max_sessions);
            session_error(ctx, nullptr, 0, block.ptr, block.len, "MAX_SESSIONS", msg);
            std::free(rq.cmd);
            return;
        }
        char cwd[SESSION_CWD_MAX];
        if (!settle_cwd(ctx, t, n, block, cwd, sizeof cwd)) {
            std::free(rq.cmd);
            return;
        }
        int err = 0;
        int r = session_give_shell(ctx->runs, s, cwd, &err);
        if (r == -1) {
            char msg[256];
            std::snprintf(msg, sizeof msg, "failed to spawn PTY: %s (%d/%d sessions live)",
                          std::strerror(err), session_count_in_use(ctx->runs),
                          ctx->runs->max_sessions);
            session_error(ctx, nullptr, 0, block.ptr, block.len, "SPAWN_FAILED", msg);
            std::free(rq.cmd);
            return;
        }
        if (r == -3) {
            session_error(ctx, nullptr, 0, block.ptr, block.len, "INTERNAL", kRandomUnavailable);
            std::free(rq.cmd);
            return;
        }
        if (r == -2) {
            session_error(ctx, nullptr, 0, block.ptr, block.len, "PTY_WRITE_FAILED",
                          "shell spawned but not accepting input (starved/OOM-killed?)");
            std::free(rq.cmd);
            return;
        }
        adopted = r == 1;
        created = true;
    }

    const char *err_code = nullptr;
    const char *err_message = nullptr;
    for (size_t i = 0; i < kRunIdCount && !err_code; i++) {
        span v;
        if (!get_string(t, n, kRunIds[i].key, &v)) continue;
        // Ids are checked on their raw text: the admitted characters hold no escape, so the
        // raw text is the value.
        if (v.len > 0 &&
            !chars_valid(v.ptr, v.len, kRunIds[i].model ? 128 : 64, kRunIds[i].model)) {
            err_code = kRunIds[i].code;
            err_message = kRunIds[i].message;
            break;
        }
        rq.id_present[i] = true;
        rq.ids[i] = v;
    }
    if (!err_code) {
        for (int i = ID_TODO; i <= ID_PROJECT; i++) {
            if (rq.id_present[i])
                session_set_id(s, static_cast<session_id_kind>(i), rq.ids[i].ptr, rq.ids[i].len);
        }

        json_span mode = {nullptr, 0};
        json_get_string_span(t, n, "output", &mode);
        int32_t timeout = 0;
        if (!json_get_int(t, n, "timeoutMs", &timeout)) timeout = 0;
        if (session_arm_step(s, block.ptr, block.len, timeout, mode.ptr, mode.len) != 0) {
            err_code = "INTERNAL";
            err_message = kRandomUnavailable;
        }
    }
    char *wrapper = nullptr;
    size_t wrapper_len = 0;
    if (!err_code) {
        wrapper_ids ids = {};
        if (rq.id_present[ID_MSG] && rq.id_present[ID_CHAT]) {
            ids.chat_message_id = rq.ids[ID_MSG].ptr;
            ids.chat_message_id_len = rq.ids[ID_MSG].len;
            ids.chat_block_id = rq.ids[ID_CHAT].ptr;
            ids.chat_block_id_len = rq.ids[ID_CHAT].len;
        }
        session_build_wrapper(ctx->runs, s, adopted, &ids, rq.cmd, rq.cmd_len, &wrapper,
                              &wrapper_len, &err_code, &err_message);
    }
    std::free(rq.cmd);
    if (err_code) {
        // A session made for this run does not outlive its refusal.
        if (created) session_discard(s);
        session_error(ctx, nullptr, 0, block.ptr, block.len, err_code, err_message);
        return;
    }
    int32_t no_input = 0;
    if (!json_get_bool(t, n, "noInput", &no_input)) no_input = 0;
    session_start_step(ctx->runs, s, no_input, created, wrapper, wrapper_len);
    std::free(wrapper);
}

bool type_is(span type, const char *name) {
    return type.len == std::strlen(name) && std::memcmp(type.ptr, name, type.len) == 0;
}

// ---- input and detach -------------------------------------------------------------------------

// The session of an input or detach; NULL when refused (error sent). *rid is the valid request
// id or empty.
session *request_session(dispatch_ctx *ctx, const char *t, size_t n, const char *missing, span *rid,
                         span *sid) {
    if (!get_string(t, n, "requestId", rid) || !chars_valid(rid->ptr, rid->len, 64, false))
        *rid = {nullptr, 0};
    if (!get_string(t, n, "sessionId", sid)) {
        request_or_session_error(ctx, *rid, nullptr, 0, "MISSING_SESSION_ID", missing);
        return nullptr;
    }
    if (!uuid_text_valid(sid->ptr, sid->len)) {
        request_or_session_error(ctx, *rid, nullptr, 0, "INVALID_SESSION_ID",
                                 "sessionId must be a UUID");
        return nullptr;
    }
    session *s = session_find(ctx->runs, sid->ptr, sid->len);
    if (!s)
        request_or_session_error(ctx, *rid, sid->ptr, sid->len, "SESSION_NOT_FOUND",
                                 "no session for sessionId");
    return s;
}

void handle_input(dispatch_ctx *ctx, const char *t, size_t n) {
    span rid, sid;
    session *s = request_session(ctx, t, n, "input requires sessionId", &rid, &sid);
    if (!s) return;
    span data;
    if (!get_string(t, n, "data", &data)) {
        request_or_session_error(ctx, rid, sid.ptr, sid.len, "MISSING_DATA", "input requires data");
        return;
    }
    size_t text_len = 0;
    char *text = unescape_alloc(data, &text_len);
    if (!text) {
        request_or_session_error(ctx, rid, sid.ptr, sid.len, "INVALID_BASE64",
                                 "data is not valid base64");
        return;
    }
    if (b64_decoded_len(text, text_len) > INPUT_MAX) {
        std::free(text);
        request_or_session_error(ctx, rid, sid.ptr, sid.len, "INPUT_TOO_LARGE",
                                 "input exceeds 4096 bytes");
        return;
    }
    uint8_t bytes[INPUT_MAX + 4];
    size_t len = b64_decode(text, text_len, bytes, sizeof bytes);
    bool bad = text_len > 0 && len == 0;
    std::free(text);
    if (bad) {
        request_or_session_error(ctx, rid, sid.ptr, sid.len, "INVALID_BASE64",
                                 "data is not valid base64");
        return;
    }
    int32_t timeout = 0;
    if (!json_get_int(t, n, "timeoutMs", &timeout)) timeout = 0;
    if (session_type_input(ctx->runs, s, bytes, len, timeout) != 0) {
        std::fprintf(stderr, "PTY write error\n");
        request_or_session_error(ctx, rid, sid.ptr, sid.len, "PTY_WRITE_FAILED",
                                 "PTY write failed; session may have died");
        return;
    }
    if (rid.len > 0 && ctx->frames.ack) ctx->frames.ack(ctx->frames.arg, rid.ptr, rid.len);
}

void handle_detach(dispatch_ctx *ctx, const char *t, size_t n) {
    span rid, sid;
    session *s = request_session(ctx, t, n, "detach requires sessionId", &rid, &sid);
    if (!s) return;
    if (s->step_state != 1) {
        request_or_session_error(ctx, rid, sid.ptr, sid.len, "NOT_RUNNING",
                                 "no step in flight to detach");
        return;
    }
    if (!s->parked) session_park(ctx->runs, s, 0, "detach");
    if (rid.len > 0 && ctx->frames.ack) ctx->frames.ack(ctx->frames.arg, rid.ptr, rid.len);
}

// ---- the rest -------------------------------------------------------------------------------

void handle_ping(dispatch_ctx *ctx, const char *t, size_t n) {
    span rid;
    char buf[128];
    size_t len = 0;
    if (get_string(t, n, "requestId", &rid)) {
        // Echoed as received: unescaped here, escaped again by the frame.
        long k = json_unescape(rid.ptr, rid.len, buf, sizeof buf);
        if (k < 0) return;  // could never fit the pong frame
        len = static_cast<size_t>(k);
    }
    if (ctx->frames.pong) ctx->frames.pong(ctx->frames.arg, len ? buf : "", len);
}

void handle_subagent_token(dispatch_ctx *ctx, const char *t, size_t n) {
    span tok;
    char buf[DEVICE_TOKEN_MAX];
    long k = -1;
    if (get_string(t, n, "token", &tok) && tok.len >= 1 && tok.len <= DEVICE_TOKEN_MAX - 1)
        k = json_unescape(tok.ptr, tok.len, buf, sizeof buf);
    if (k > 0 && std::memchr(buf, '\0', static_cast<size_t>(k)) == nullptr) {
        std::memcpy(ctx->runs->device_token, buf, static_cast<size_t>(k));
        ctx->runs->device_token[k] = '\0';
        std::fprintf(stderr, "device session token received (%zu bytes)\n", static_cast<size_t>(k));
        if (ctx->hooks.save_device_token)
            ctx->hooks.save_device_token(ctx->hooks.arg, ctx->runs->device_token,
                                         static_cast<size_t>(k));
    } else {
        ctx->runs->device_token[0] = '\0';
        std::fprintf(stderr, "subagent_token: missing or invalid 'token' field; ignoring\n");
    }
}

// The message's "payload" object; false (MISSING_PAYLOAD sent) when it has none.
bool get_payload(dispatch_ctx *ctx, const char *t, size_t n, const char *message,
                 json_span *payload) {
    if (json_get_object(t, n, "payload", payload)) return true;
    session_error(ctx, nullptr, 0, nullptr, 0, "MISSING_PAYLOAD", message);
    return false;
}

// A payload string unescaped whole into buf; its length, or -1 (absent, malformed, too long).
long payload_string(const json_span &payload, const char *key, char *buf, size_t cap) {
    span v;
    if (!get_string(payload.ptr, payload.len, key, &v)) return -1;
    return json_unescape(v.ptr, v.len, buf, cap);
}

// Without a preview relay linked in, a request with an id is answered as one whose worker
// could not start, so the backend does not wait for it.
void handle_preview(dispatch_ctx *ctx, const char *t, size_t n) {
    json_span payload;
    if (!get_payload(ctx, t, n, "preview:http_request requires payload object", &payload)) return;
    if (ctx->hooks.preview_request) {
        ctx->hooks.preview_request(ctx->hooks.arg, payload.ptr, payload.len);
        return;
    }
    char rid[kRequestIdMax];
    long k = payload_string(payload, "requestId", rid, sizeof rid);
    if (k > 0 && ctx->frames.preview_error)
        ctx->frames.preview_error(ctx->frames.arg, rid, static_cast<size_t>(k),
                                  "preview: failed to start worker");
}

// An optional payload string unescaped into buf and cut to cap - 1 bytes; its length.
size_t payload_id(const json_span &payload, const char *key, char *buf, size_t cap) {
    span v;
    if (!get_string(payload.ptr, payload.len, key, &v)) return 0;
    char *full = static_cast<char *>(std::malloc(v.len + 1));
    if (!full) return 0;
    long k = json_unescape(v.ptr, v.len, full, v.len + 1);
    size_t len = k > 0 ? static_cast<size_t>(k) : 0;
    if (len > cap - 1) len = cap - 1;
    std::memcpy(buf, full, len);
    buf[len] = '\0';
    std::free(full);
    return len;
}

// ---- agent functions ---------------------------------------------------------------------

// A FUNCTION_CALL_REQUEST_AGENT being answered: the ids its answer carries and its args.
struct function_call {
    const char *rid;
    size_t rid_len;
    const char *agent;
    size_t agent_len;
    const char *edge;
    size_t edge_len;
    json_span args;  // empty when absent
};

// The file functions, answered here: args in, the result or an error text out.
using file_function = int (*)(const char *args, size_t args_len, char **result, size_t *result_len,
                              char *err, size_t err_cap);

void serve_file(dispatch_ctx *ctx, file_function fn, const function_call &c) {
    char *result = nullptr;
    size_t result_len = 0;
    char err[FILE_ERROR_MAX] = "";
    if (fn(c.args.ptr, c.args.len, &result, &result_len, err, sizeof err) == 0) {
        if (ctx->frames.fc_result)
            ctx->frames.fc_result(ctx->frames.arg, c.rid, c.rid_len, c.agent, c.agent_len, c.edge,
                                  c.edge_len, result, result_len);
    } else if (ctx->frames.fc_error) {
        ctx->frames.fc_error(ctx->frames.arg, c.rid, c.rid_len, c.agent, c.agent_len, c.edge,
                             c.edge_len, err);
    }
    std::free(result);
}

void serve_write_file(dispatch_ctx *ctx, const function_call &c) {
    serve_file(ctx, file_write_b64, c);
}

void serve_read_file(dispatch_ctx *ctx, const function_call &c) {
    serve_file(ctx, file_read_b64, c);
}

// The job-backed functions: not offered (an unknown function) when the component is absent.
void serve_device(dispatch_ctx *ctx, device_function_fn fn, const function_call &c) {
    fn(ctx->hooks.arg, c.args.ptr, c.args.len, c.rid, c.rid_len, c.agent, c.agent_len, c.edge,
       c.edge_len);
}

void serve_scan_tools(dispatch_ctx *ctx, const function_call &c) {
    serve_device(ctx, ctx->hooks.scan_tools, c);
}

void serve_register_port(dispatch_ctx *ctx, const function_call &c) {
    serve_device(ctx, ctx->hooks.register_port, c);
}

bool always_offered(const dispatch_ctx *) {
    return true;
}
bool scan_tools_offered(const dispatch_ctx *ctx) {
    return ctx->hooks.scan_tools != nullptr;
}
bool register_port_offered(const dispatch_ctx *ctx) {
    return ctx->hooks.register_port != nullptr;
}

// The functions a call may name, in the order the refusal of any other name lists them.
struct agent_function {
    const char *name;
    // False when nothing on this device serves it: then it is neither served nor listed, so
    // the refusal never names the very function it refuses.
    bool (*offered)(const dispatch_ctx *ctx);
    void (*serve)(dispatch_ctx *ctx, const function_call &call);
};

const agent_function kAgentFunctions[] = {
    {"scan_tools", scan_tools_offered, serve_scan_tools},
    {"write_file_b64", always_offered, serve_write_file},
    {"read_file_b64", always_offered, serve_read_file},
    {"preview_register_port", register_port_offered, serve_register_port},
};

// "scan_tools, write_file_b64, ...": the names this device serves, for the refusal of any other.
void function_names(const dispatch_ctx *ctx, char *out, size_t cap) {
    size_t pos = 0;
    out[0] = '\0';
    for (const agent_function &f : kAgentFunctions) {
        if (!f.offered(ctx)) continue;
        const int k = std::snprintf(out + pos, cap - pos, "%s%s", pos ? ", " : "", f.name);
        if (k < 0 || static_cast<size_t>(k) >= cap - pos) return;  // cut, as the answer is
        pos += static_cast<size_t>(k);
    }
}

void handle_function_call(dispatch_ctx *ctx, const char *t, size_t n) {
    json_span payload;
    if (!get_payload(ctx, t, n, "FUNCTION_CALL_REQUEST_AGENT requires payload object", &payload))
        return;
    // The id is answered whatever its length: a buffer of its own size holds it.
    span rid_raw;
    long rid_len = -1;
    std::unique_ptr<char, decltype(&free)> rid_buf(nullptr, &free);
    if (get_string(payload.ptr, payload.len, "requestId", &rid_raw)) {
        rid_buf.reset(static_cast<char *>(std::malloc(rid_raw.len + 1)));
        if (rid_buf)
            rid_len = json_unescape(rid_raw.ptr, rid_raw.len, rid_buf.get(), rid_raw.len + 1);
    }
    if (rid_len <= 0) {
        session_error(ctx, nullptr, 0, nullptr, 0, "MISSING_REQUEST_ID",
                      "FUNCTION_CALL_REQUEST_AGENT requires requestId");
        return;
    }
    const char *rid = rid_buf.get();
    char agent[kFcIdMax + 1], edge[kFcIdMax + 1];
    size_t agent_len = payload_id(payload, "agentId", agent, sizeof agent);
    size_t edge_len = payload_id(payload, "edgeId", edge, sizeof edge);
    auto fail = [&](const char *error) {
        if (ctx->frames.fc_error)
            ctx->frames.fc_error(ctx->frames.arg, rid, static_cast<size_t>(rid_len), agent,
                                 agent_len, edge, edge_len, error);
    };
    span name_raw;
    if (!get_string(payload.ptr, payload.len, "functionName", &name_raw)) {
        fail("FUNCTION_CALL_REQUEST_AGENT requires functionName");
        return;
    }
    const span fn = name_raw;
    function_call call = {
        rid, static_cast<size_t>(rid_len), agent, agent_len, edge, edge_len, {nullptr, 0}};
    json_get_object(payload.ptr, payload.len, "args", &call.args);
    for (const agent_function &f : kAgentFunctions) {
        if (type_is(fn, f.name) && f.offered(ctx)) {
            f.serve(ctx, call);
            return;
        }
    }
    char name[kUnknownFunctionMax + 1];
    size_t name_len = payload_id(payload, "functionName", name, sizeof name);
    char available[kUnknownFunctionMax + 1];
    function_names(ctx, available, sizeof available);
    char msg[kUnknownFunctionMax + 1];
    std::snprintf(msg, sizeof msg, "Unknown function: %.*s. Available: %s",
                  static_cast<int>(name_len), name, available);
    fail(msg);
}

// ---- the message table ----------------------------------------------------------------------

void handle_cloud_ssh_offer(dispatch_ctx *ctx, const char *t, size_t n) {
    if (ctx->hooks.cloud_ssh) ctx->hooks.cloud_ssh(ctx->hooks.arg, 1, t, n);
}

void handle_cloud_ssh_config(dispatch_ctx *ctx, const char *t, size_t n) {
    if (ctx->hooks.cloud_ssh) ctx->hooks.cloud_ssh(ctx->hooks.arg, 0, t, n);
}

// Every message type the backend may send; any other type is ignored.
struct message_route {
    const char *type;
    void (*handle)(dispatch_ctx *ctx, const char *text, size_t len);
};

const message_route kMessages[] = {
    {"run", handle_run},
    {"ping", handle_ping},
    {"input", handle_input},
    {"detach", handle_detach},
    {"subagent_token", handle_subagent_token},
    {"preview:http_request", handle_preview},
    {"FUNCTION_CALL_REQUEST_AGENT", handle_function_call},
    {"cloud_ssh_offer", handle_cloud_ssh_offer},
    {"cloud_ssh_config", handle_cloud_ssh_config},
};

}  // namespace

int uuid_text_valid(const char *s, size_t len) {
    if (!s || len != 36) return 0;
    for (size_t i = 0; i < 36; i++) {
        char c = s[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return 0;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return 0;
        }
    }
    return 1;
}

bool message_type_is(const char *text, size_t len, const char *name) {
    span type;
    return get_string(text, len, "type", &type) && type_is(type, name);
}

bool dispatch_may_take(const dispatch_ctx *ctx, const char *text, size_t len, int64_t now,
                       int64_t *wait_ms) {
    span sid;
    if (!ctx->runs || !message_type_is(text, len, "run") ||
        (get_string(text, len, "sessionId", &sid) && sid.len > 0))
        return true;
    return session_start_open(ctx->runs, now, wait_ms);
}

void agent_dispatch(dispatch_ctx *ctx, const char *text, size_t len) {
    span type;
    if (!get_string(text, len, "type", &type)) return;
    span block;
    if (get_string(text, len, "blockId", &block) && !chars_valid(block.ptr, block.len, 64, false)) {
        session_error(ctx, nullptr, 0, nullptr, 0, "INVALID_BLOCK_ID",
                      "blockId must be 1-64 chars of [A-Za-z0-9_.-]");
        return;
    }
    for (const message_route &m : kMessages) {
        if (type_is(type, m.type)) {
            m.handle(ctx, text, len);
            return;
        }
    }
}
