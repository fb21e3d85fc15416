#include "bridge/runs/tick.h"

#include <cstdio>
#include <cstring>

#include "bridge/base/net.h"
#include "bridge/runs/output.h"
#include "bridge/runs/probe_link.h"
#include "bridge/runs/read.h"
#include "bridge/runs/session.h"

namespace {

const char *const kStrongWords[] = {"password", "passphrase", "secret"};
const char *const kWeakWords[] = {"username", "y/n", "yes/no", "[y", "(y"};
const char kWeakFinals[] = "):>?]";

bool contains(const char *hay, size_t len, const char *word) {
    size_t n = std::strlen(word);
    for (size_t i = 0; i + n <= len; i++) {
        if (std::memcmp(hay + i, word, n) == 0) return true;
    }
    return false;
}

bool may_read(const run_ctx *ctx, const session *s) {
    return !ctx->frames.may_read || ctx->frames.may_read(ctx->frames.arg, s);
}

// Reads the session's shell until it has nothing more, the budget is spent or (when `gated`)
// the backend has yet to take too much of what the session sent: the shell then blocks on its
// full terminal, and nothing it prints is lost.
void read_output(run_ctx *ctx, session *s, bool gated) {
    size_t read = 0;
    while (s->in_use && read < TICK_READ_BUDGET) {
        if (gated && !may_read(ctx, s)) return;
        long n = session_read_pty(ctx, s);
        if (n <= 0) return;
        read += static_cast<size_t>(n);
    }
}

void shell_ended(run_ctx *ctx, session *s, int code) {
    // What the shell printed before it ended is still in the terminal: take it first, so a
    // shell killed from outside still delivers its last output (and maybe its end line). The
    // terminal holds little and the slot goes next, so all of it is taken.
    read_output(ctx, s, false);
    if (!s->in_use) return;
    if (s->step_state == 1) {
        if (s->draining) {
            session_note(ctx, s,
                         "bridge: shell exited (code %d) before the command-start marker was "
                         "seen — shell startup or cwd failed; its output was suppressed\n",
                         code);
            s->pending_len = 0;
        }
        output_sink(ctx, s, s->pending, s->pending_len);
        s->pending_len = 0;
        output_finish_truncation(ctx, s);
        session_send_step_done(ctx, s, 1, code, 0);
        // Ended like session_end_step, without signalling the shell: it is gone already.
        s->one_shot = 0;
        session_end_step(ctx, s);
    }
    session_send_exit(ctx, s, code);
    session_release(s);
}

void deadline_passed(run_ctx *ctx, session *s) {
    if (s->no_input) {
        output_sink(ctx, s, s->pending, s->pending_len);
        s->pending_len = 0;
        output_finish_truncation(ctx, s);
        session_send_step_done(ctx, s, 0, 0, 1);
        session_end_step(ctx, s);
    } else {
        session_park(ctx, s, 0, "timeout");
    }
}

// Whether the shell's processes are to be looked up in /proc: the question goes to the
// probe's child, and its answer is taken in a later turn (take_answers).
bool probe(session *s, int slot, int64_t now) {
    s->last_probe_ms = now;
    if (now - s->last_input_ms < PROBE_INPUT_QUIET_MS) {
        s->probe_hits = 0;
        s->probe_seq = 0;
        return false;
    }
    // A question still unanswered stands, until its child, which may wait in a read of a
    // process in an exec, is given up on.
    if (s->probe_seq != 0 && !probe_link_lost(s->probe_seq)) return true;
    const pid_t fg = pty_foreground_group(&s->pty);
    if (fg == 0) {
        s->probe_hits = 0;
        return true;
    }
    s->probe_seq = probe_link_ask(slot, s->pty.pid, fg, s->pty.tty_dev);
    return true;
}

void probe_answered(run_ctx *ctx, session *s, const probe_answer &a) {
    s->probe_seq = 0;
    const int64_t now = now_ms();
    const int score = probe_score(s->tail, s->tail_len);
    const bool hit =
        a.value == 1 || (a.value == 2 && now - s->last_activity_ms >= PROBE_IDLE_MS && score > 0);
    if (!hit) {
        s->probe_hits = 0;
        return;
    }
    if (++s->probe_hits >= PROBE_HITS_TO_PARK)
        session_park(ctx, s, pty_password_prompt(&s->pty, a.via_dev_tty) || score == 2, "probe");
}

// Answers of the probe's child that arrived; one for a question no longer asked (its step
// ended, or input came since) is dropped.
void take_answers(run_ctx *ctx) {
    probe_answer a;
    while (probe_link_take(&a)) {
        if (a.slot < 0 || a.slot >= ctx->max_sessions) continue;
        session *s = &ctx->sessions[a.slot];
        if (s->in_use && s->step_state == 1 && !s->parked && s->probe_seq == a.seq &&
            s->pty.pid == a.shell)
            probe_answered(ctx, s, a);
    }
}

// Under a burst of runs every session falls due in the same turn, and a look into /proc costs
// the probe's child a dozen system calls per shell: a turn asks about a few, resuming where
// the last one stopped, so that every session still gets its turn.
void probe_some(run_ctx *ctx, int64_t now) {
    const int n = ctx->max_sessions;
    int looked = 0;
    for (int k = 0; k < n && looked < TICK_PROBES_PER_TURN; k++) {
        const int i = (ctx->probe_next + k) % n;
        session *s = &ctx->sessions[i];
        if (!s->in_use || s->step_state != 1 || s->parked || s->no_input ||
            now - s->last_probe_ms < PROBE_INTERVAL_MS)
            continue;
        if (probe(s, i, now)) looked++;
        ctx->probe_next = (i + 1) % n;
    }
}

}  // namespace

int probe_score(const uint8_t *tail, size_t len) {
    while (len > 0 && (tail[len - 1] == ' ' || tail[len - 1] == '\t')) len--;
    if (len == 0 || tail[len - 1] == '\n' || tail[len - 1] == '\r') return 0;
    size_t start = len;
    while (start > 0 && tail[start - 1] != '\n' && tail[start - 1] != '\r') start--;
    size_t n = len - start;
    if (n > PROBE_LINE_MAX) return 0;
    char line[PROBE_LINE_MAX];
    for (size_t i = 0; i < n; i++) {
        char c = static_cast<char>(tail[start + i]);
        line[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const char *w : kStrongWords)
        if (contains(line, n, w)) return 2;
    if (std::strchr(kWeakFinals, line[n - 1])) return 1;
    for (const char *w : kWeakWords)
        if (contains(line, n, w)) return 1;
    return 0;
}

void session_park(run_ctx *ctx, session *s, int password_prompt, const char *reason) {
    if (s->parked) return;
    s->parked = 1;
    size_t keep = marker_partial_suffix(s);
    size_t out = s->pending_len - keep;
    output_sink(ctx, s, s->pending, out);
    std::memmove(s->pending, s->pending + out, keep);
    s->pending_len = keep;
    output_finish_truncation(ctx, s);
    s->deadline_ms = 0;
    session_flush_batch(ctx, s);
    if (ctx->frames.step_awaiting_input)
        ctx->frames.step_awaiting_input(ctx->frames.arg, s, password_prompt, reason);
    limiter_reset(&s->limiter);
    std::fprintf(stderr, "RUN parked (%s): %s\n", reason, s->block_id);
}

void session_tick(run_ctx *ctx) {
    int64_t now = now_ms();
    for (int i = 0; i < ctx->max_sessions; i++) {
        session *s = &ctx->sessions[i];
        int code;
        // A shell held back keeps its end until its output can follow it out.
        if (s->in_use && may_read(ctx, s) && pty_poll_exit(&s->pty, &code))
            shell_ended(ctx, s, code);
    }
    for (int i = 0; i < ctx->max_sessions; i++) {
        session *s = &ctx->sessions[i];
        if (s->in_use && s->step_state == 1 && s->deadline_ms != 0 && s->deadline_ms <= now)
            deadline_passed(ctx, s);
    }
    take_answers(ctx);
    probe_some(ctx, now);
    for (int i = 0; i < ctx->max_sessions; i++) {
        if (ctx->sessions[i].in_use) read_output(ctx, &ctx->sessions[i], true);
    }
    now = now_ms();
    for (int i = 0; i < ctx->max_sessions; i++) {
        session *s = &ctx->sessions[i];
        if (s->in_use && s->batch_len > 0 && now - s->batch_started_ms >= SESSION_BATCH_AGE_MS)
            session_flush_batch(ctx, s);
    }
    // Ended shells are torn down here, after their frames went out.
    pty_reap_pending(session_count_running(ctx) > 0);
}
