#include "bridge/top/run_link.h"

#include "bridge/device/creds.h"
#include "bridge/runs/session.h"
#include "bridge/top/agent.h"
#include "bridge/top/agent_send.h"

namespace {

bridge_ctx *agent(void *arg) {
    return static_cast<bridge_ctx *>(arg);
}

frame_session describe(const session *s) {
    frame_session f = {};
    f.id = s->id;
    f.todo_id = s->todo_id;
    f.todo_id_len = s->todo_id_len;
    f.block_id = s->block_id;
    f.block_id_len = s->block_id_len;
    f.running = s->step_state == 1;
    f.shell_pid = s->pty.pid;
    f.cwd = s->cwd;
    f.truncated = session_truncated(s);
    f.offset = s->out_offset;
    return f;
}

const run_frames kFrames = {
    nullptr,
    [](void *a, const session *s, const uint8_t *d, size_t n) {
        frame_session f = describe(s);
        return send_output_frame(agent(a), &f, d, n);
    },
    [](void *a, const session *s, int code) {
        frame_session f = describe(s);
        send_exit(agent(a), &f, code);
    },
    [](void *a, const session *s, int created) {
        frame_session f = describe(s);
        send_run_started(agent(a), &f, created);
    },
    [](void *a, const session *s, int password, const char *reason) {
        frame_session f = describe(s);
        send_step_awaiting_input(agent(a), &f, password, reason);
    },
    [](void *a, const session *s, int has, int code, int timed_out) {
        frame_session f = describe(s);
        send_step_done(agent(a), &f, has, code, timed_out);
    },
    [](void *a, const session *s) { return agent_may_read(agent(a), s); },
};

const dispatch_frames kDispatchFrames = {
    nullptr,
    [](void *a, const char *sid, size_t sl, const char *bid, size_t bl, const char *code,
       const char *msg) { send_session_error(agent(a), sid, sl, bid, bl, code, msg); },
    [](void *a, const char *sid, size_t sl, const char *rid, size_t rl, const char *code,
       const char *msg) { send_request_error(agent(a), sid, sl, rid, rl, code, msg); },
    [](void *a, const char *rid, size_t n) { send_ack(agent(a), rid, n); },
    [](void *a, const char *rid, size_t n) { send_pong(agent(a), rid, n); },
    [](void *a, const char *rid, size_t rl, const char *aid, size_t al, const char *eid, size_t el,
       const char *result,
       size_t len) { send_fc_result(agent(a), rid, rl, aid, al, eid, el, result, len); },
    [](void *a, const char *rid, size_t rl, const char *aid, size_t al, const char *eid, size_t el,
       const char *err) { send_fc_error(agent(a), rid, rl, aid, al, eid, el, err); },
    [](void *a, const char *rid, size_t n, const char *err) {
        send_preview_error(agent(a), rid, n, err);
    },
};

}  // namespace

int run_link_init(bridge_ctx *ctx) {
    if (run_ctx_init(&ctx->runs, ctx->device_token, ctx->api_url) != 0) return -1;
    ctx->runs.frames = kFrames;
    ctx->runs.frames.arg = ctx;
    ctx->dispatch.runs = &ctx->runs;
    ctx->dispatch.frames = kDispatchFrames;
    ctx->dispatch.frames.arg = ctx;
    ctx->dispatch.hooks.arg = ctx;
    // In vantrel mode the token belongs to that session alone and is not kept in the profile.
    if (!ctx->vantrel) {
        ctx->dispatch.hooks.save_device_token = [](void *, const char *token, size_t) {
            creds_save_device_token(token);
        };
    }
    return 0;
}
