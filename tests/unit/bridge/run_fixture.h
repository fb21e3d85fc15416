#pragma once
// A run engine whose frames are recorded instead of sent, for the run engine's tests.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <string.h>

#include <string>
#include <vector>

#include "bridge/base/base64.h"
#include "bridge/base/net.h"
#include "bridge/device/policy.h"
#include "bridge/runs/session.h"
#include "bridge/runs/tick.h"
#include "bridge/top/dispatch.h"

// A run message for block "blk-1" with more members (",\"key\":...") after the command.
inline std::string run_msg(const std::string &cmd, const std::string &extra = "") {
    std::vector<char> cmd64(b64_encoded_cap(cmd.size()) + 1);
    size_t n = b64_encode((const uint8_t *)cmd.data(), cmd.size(), cmd64.data(), cmd64.size());
    return "{\"type\":\"run\",\"blockId\":\"blk-1\",\"cmdB64\":\"" + std::string(cmd64.data(), n) +
           "\"" + extra + "}";
}

struct recorded_frame {
    std::string type;  // output, exit, run_started, step_awaiting_input, step_done, error, ack,
                       // pong, fc_error, fc_result, preview_error
    std::string session_id, block_id, request_id, code, message, reason, data;
    int exit_code = 0;
    bool has_exit_code = false, timed_out = false, created = false, password = false;
    uint64_t offset = 0;     // an output frame's position in the session's output
    bool truncated = false;  // step_done: the step's output was cut
    std::string agent_id, edge_id;
};

struct run_fixture {
    run_ctx ctx{};
    dispatch_ctx disp{};
    char token[DEVICE_TOKEN_MAX] = {};
    char api_url[API_URL_MAX] = "http://127.0.0.1:4000";
    std::vector<recorded_frame> frames;
    bool may_read = true;
    bool output_fails = false;  // the output sender reports every frame lost

    static run_fixture *self(void *arg) { return static_cast<run_fixture *>(arg); }
    static std::string str(const char *p, size_t n) {
        return p ? std::string(p, n) : std::string();
    }

    explicit run_fixture(int sessions = 4) {
        // No device policy: other tests may leave one loaded in this process.
        const char *xdg = getenv("XDG_CONFIG_HOME");
        std::string saved = xdg ? xdg : "";
        setenv("XDG_CONFIG_HOME", "/nonexistent/qlm-no-config", 1);
        policy_load();
        if (xdg)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::string n = std::to_string(sessions);
        setenv("BRIDGE_MAX_SESSIONS", n.c_str(), 1);
        EXPECT_EQ(run_ctx_init(&ctx, token, api_url), 0);
        unsetenv("BRIDGE_MAX_SESSIONS");
        run_frames &f = ctx.frames;
        f.arg = this;
        f.output = [](void *a, const session *s, const uint8_t *d, size_t n) {
            recorded_frame r;
            r.type = "output";
            r.session_id = s->id;
            if (s->step_state == 1) r.block_id = s->block_id;
            r.data.assign((const char *)d, n);
            r.offset = s->out_offset;
            self(a)->frames.push_back(r);
            return self(a)->output_fails ? -1 : 0;
        };
        f.exit = [](void *a, const session *s, int code) {
            recorded_frame r;
            r.type = "exit";
            r.session_id = s->id;
            r.block_id = s->block_id;
            r.exit_code = code;
            self(a)->frames.push_back(r);
        };
        f.run_started = [](void *a, const session *s, int created) {
            recorded_frame r;
            r.type = "run_started";
            r.session_id = s->id;
            r.block_id = s->block_id;
            r.created = created;
            self(a)->frames.push_back(r);
        };
        f.step_awaiting_input = [](void *a, const session *s, int pw, const char *reason) {
            recorded_frame r;
            r.type = "step_awaiting_input";
            r.session_id = s->id;
            r.block_id = s->block_id;
            r.password = pw;
            r.reason = reason;
            self(a)->frames.push_back(r);
        };
        f.step_done = [](void *a, const session *s, int has, int code, int timed_out) {
            recorded_frame r;
            r.type = "step_done";
            r.session_id = s->id;
            r.block_id = s->block_id;
            r.has_exit_code = has;
            r.exit_code = code;
            r.timed_out = timed_out;
            r.truncated = session_truncated(s);
            self(a)->frames.push_back(r);
        };
        f.may_read = [](void *a, const session *) { return self(a)->may_read; };
        disp.runs = &ctx;
        dispatch_frames &d = disp.frames;
        d.arg = this;
        d.session_error = [](void *a, const char *sid, size_t sl, const char *bid, size_t bl,
                             const char *code, const char *msg) {
            recorded_frame r;
            r.type = "error";
            r.session_id = str(sid, sl);
            r.block_id = str(bid, bl);
            r.code = code;
            r.message = msg;
            self(a)->frames.push_back(r);
        };
        d.request_error = [](void *a, const char *sid, size_t sl, const char *rid, size_t rl,
                             const char *code, const char *msg) {
            recorded_frame r;
            r.type = "error";
            r.session_id = str(sid, sl);
            r.request_id = str(rid, rl);
            r.code = code;
            r.message = msg;
            self(a)->frames.push_back(r);
        };
        d.ack = [](void *a, const char *rid, size_t n) {
            recorded_frame r;
            r.type = "ack";
            r.request_id = str(rid, n);
            self(a)->frames.push_back(r);
        };
        d.pong = [](void *a, const char *rid, size_t n) {
            recorded_frame r;
            r.type = "pong";
            r.request_id = str(rid, n);
            self(a)->frames.push_back(r);
        };
        d.fc_error = [](void *a, const char *rid, size_t rl, const char *aid, size_t al,
                        const char *eid, size_t el, const char *err) {
            recorded_frame r;
            r.type = "fc_error";
            r.request_id = str(rid, rl);
            r.agent_id = str(aid, al);
            r.edge_id = str(eid, el);
            r.message = err;
            self(a)->frames.push_back(r);
        };
        d.fc_result = [](void *a, const char *rid, size_t rl, const char *aid, size_t al,
                         const char *eid, size_t el, const char *result, size_t n) {
            recorded_frame r;
            r.type = "fc_result";
            r.request_id = str(rid, rl);
            r.agent_id = str(aid, al);
            r.edge_id = str(eid, el);
            r.data.assign(result, n);
            self(a)->frames.push_back(r);
        };
        d.preview_error = [](void *a, const char *rid, size_t n, const char *err) {
            recorded_frame r;
            r.type = "preview_error";
            r.request_id = str(rid, n);
            r.message = err;
            self(a)->frames.push_back(r);
        };
    }
    ~run_fixture() { run_ctx_free(&ctx); }

    void dispatch(const std::string &msg) { agent_dispatch(&disp, msg.data(), msg.size()); }

    // Ticks until a frame of `type` has been recorded (or the time is up); true when it came.
    bool tick_until(const std::string &type, int timeout_ms = 10000) {
        int64_t until = now_ms() + timeout_ms;
        while (now_ms() < until) {
            for (const auto &f : frames)
                if (f.type == type) return true;
            session_tick(&ctx);
            poll(nullptr, 0, 5);
        }
        for (const auto &f : frames)
            if (f.type == type) return true;
        return false;
    }

    // Ticks until the process is gone, reaped included (or the time is up).
    bool tick_until_gone(pid_t pid, int timeout_ms = 10000) {
        int64_t until = now_ms() + timeout_ms;
        while (now_ms() < until) {
            if (kill(pid, 0) != 0) return true;
            session_tick(&ctx);
            poll(nullptr, 0, 5);
        }
        return kill(pid, 0) != 0;
    }

    std::string output() const {
        std::string out;
        for (const auto &f : frames)
            if (f.type == "output") out += f.data;
        return out;
    }

    // A session armed by hand, without a shell: the pipeline's input comes from the test.
    session *armed_session(const char *mode = nullptr) {
        session *s = &ctx.sessions[0];
        memset(s, 0, sizeof *s);
        pty_init(&s->pty);
        s->in_use = 1;
        strcpy(s->id, "00000000-0000-4000-8000-000000000000");
        EXPECT_EQ(session_arm_step(s, "blk", 3, 0, mode, mode ? strlen(mode) : 0), 0);
        s->step_state = 1;
        return s;
    }

    std::vector<std::string> types() const {
        std::vector<std::string> t;
        for (const auto &f : frames)
            if (t.empty() || f.type != "output" || t.back() != "output") t.push_back(f.type);
        return t;
    }

    const recorded_frame *find(const std::string &type) const {
        for (const auto &f : frames)
            if (f.type == type) return &f;
        return nullptr;
    }
};
