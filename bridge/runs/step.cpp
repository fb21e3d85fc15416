#include "bridge/runs/session.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/net.h"

// A step's outward side: its output batch, the frames that end it and its end. The shells
// themselves are session.cpp's, so the output pipeline links without them.

void mask_device_token(const run_ctx *ctx, uint8_t *buf, size_t len) {
    size_t L = std::strlen(ctx->device_token);
    if (L == 0 || len < L) return;
    size_t keep = L >= 5 ? 4 : 0;
    size_t i = 0;
    while (i + L <= len) {
        if (std::memcmp(buf + i, ctx->device_token, L) == 0) {
            std::memset(buf + i + keep, '*', L - keep);
            i += L;
        } else {
            i++;
        }
    }
}

int session_count_running(const run_ctx *ctx) {
    int n = 0;
    for (int i = 0; i < ctx->max_sessions; i++) {
        const session *s = &ctx->sessions[i];
        n += s->in_use && s->step_state == 1 && !s->parked ? 1 : 0;
    }
    return n;
}

// One output frame of masked bytes, at the session's offset, which then moves past them.
static void session_emit(run_ctx *ctx, session *s, const uint8_t *bytes, size_t n) {
    if (ctx->frames.output && ctx->frames.output(ctx->frames.arg, s, bytes, n) != 0)
        s->output_lost = 1;
    s->out_offset += n;
}

void session_flush_batch(run_ctx *ctx, session *s) {
    s->batch_started_ms = 0;
    if (s->batch_len == 0) return;
    size_t n = s->batch_len;
    s->batch_len = 0;
    mask_device_token(ctx, s->batch, n);
    session_emit(ctx, s, s->batch, n);
}

void session_batch_append(run_ctx *ctx, session *s, const uint8_t *bytes, size_t n) {
    if (n == 0) return;
    if (n > SESSION_BATCH_MAX) {
        session_flush_batch(ctx, s);
        uint8_t *copy = static_cast<uint8_t *>(std::malloc(n));
        if (!copy) {
            // The offset still moves on: the backend sees the gap, the step says truncated.
            s->output_lost = 1;
            s->out_offset += n;
            return;
        }
        std::memcpy(copy, bytes, n);
        mask_device_token(ctx, copy, n);
        session_emit(ctx, s, copy, n);
        std::free(copy);
        return;
    }
    if (n > SESSION_BATCH_MAX - s->batch_len) session_flush_batch(ctx, s);
    std::memcpy(s->batch + s->batch_len, bytes, n);
    s->batch_len += n;
    if (s->batch_started_ms == 0) s->batch_started_ms = now_ms();
    if (s->batch_len >= SESSION_BATCH_FLUSH) session_flush_batch(ctx, s);
}

void session_note(run_ctx *ctx, session *s, const char *fmt, ...) {
    char note[192];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(note, sizeof note, fmt, ap);
    va_end(ap);
    if (n > static_cast<int>(sizeof note) - 1) n = static_cast<int>(sizeof note) - 1;
    if (n > 0)
        session_batch_append(ctx, s, reinterpret_cast<const uint8_t *>(note),
                             static_cast<size_t>(n));
}

void session_send_step_done(run_ctx *ctx, session *s, int has_exit_code, int exit_code,
                            int timed_out) {
    session_flush_batch(ctx, s);
    if (ctx->frames.step_done)
        ctx->frames.step_done(ctx->frames.arg, s, has_exit_code, exit_code, timed_out);
}

void session_send_exit(run_ctx *ctx, session *s, int code) {
    session_flush_batch(ctx, s);
    if (ctx->frames.exit) ctx->frames.exit(ctx->frames.arg, s, code);
}

void session_delete_script(session *s) {
    if (s->script_path[0]) {
        unlink(s->script_path);
        s->script_path[0] = '\0';
    }
}

void session_end_step(run_ctx *ctx, session *s) {
    s->step_state = 0;
    s->pending_len = 0;
    s->deadline_ms = 0;
    s->block_id[0] = '\0';
    s->block_id_len = 0;
    s->step_marker[0] = '\0';
    s->step_marker_len = 0;
    s->draining = 0;
    s->probe_hits = 0;
    s->probe_seq = 0;
    s->parked = 0;
    s->last_activity_ms = now_ms();
    if (s->one_shot) {
        std::fprintf(stderr, "PTY auto-close %s (one-shot done)\n", s->id);
        // The caller has sent step_done: the shell's teardown goes on in later ticks.
        if (ctx->discard_shell) ctx->discard_shell(&s->pty);
        s->in_use = 0;
        s->one_shot = 0;
    }
    session_delete_script(s);
}
