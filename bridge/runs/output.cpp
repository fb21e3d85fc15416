#include "bridge/runs/output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/base/log_text.h"
#include "bridge/base/net.h"
#include "bridge/runs/session.h"

namespace {

// A longer digit run after the step marker is not an exit status; without this limit a command
// printing the marker and endless digits would hold pending full and stall the step.
const size_t kExitDigitsMax = 10;

const char kCmdNote[] =
    "\n[cmd.exe limited mode - POSIX shell missing; bridge is provisioning busybox in the "
    "background. For full functionality install Git for Windows (https://git-scm.com/download/win)"
    " or set BRIDGE_SHELL, then restart the bridge]\n";

void pending_append(session *s, const uint8_t *bytes, size_t n) {
    size_t room = SESSION_PENDING_MAX - s->pending_len;
    if (n > room) n = room;
    std::memcpy(s->pending + s->pending_len, bytes, n);
    s->pending_len += n;
}

void pending_drop_front(session *s, size_t n) {
    std::memmove(s->pending, s->pending + n, s->pending_len - n);
    s->pending_len -= n;
}

// The length of the one line break right before offset e: "\r\n", "\n" or none.
size_t break_before(const uint8_t *p, size_t e) {
    if (e >= 2 && p[e - 2] == '\r' && p[e - 1] == '\n') return 2;
    if (e >= 1 && p[e - 1] == '\n') return 1;
    return 0;
}

enum end_line { END_INCOMPLETE, END_COMPLETE, END_NOT };

// Looks at the bytes after the step marker: ":" "-"? digits and LF or CR LF.
end_line parse_end_line(const uint8_t *p, size_t len, int32_t *code, size_t *end) {
    size_t i = 0;
    if (i == len) return END_INCOMPLETE;
    if (p[i++] != ':') return END_NOT;
    bool negative = false;
    if (i < len && p[i] == '-') {
        negative = true;
        i++;
    }
    size_t digits_start = i;
    uint32_t value = 0;
    while (i < len && p[i] >= '0' && p[i] <= '9') {
        value = value * 10u + static_cast<uint32_t>(p[i] - '0');
        i++;
        if (i - digits_start > kExitDigitsMax) return END_NOT;
    }
    if (i == len) return END_INCOMPLETE;
    if (i == digits_start) return END_NOT;
    if (p[i] == '\r') {
        if (i + 1 == len) return END_INCOMPLETE;
        if (p[i + 1] != '\n') return END_NOT;
        i++;
    } else if (p[i] != '\n') {
        return END_NOT;
    }
    *code = static_cast<int32_t>(negative ? 0u - value : value);
    *end = i + 1;
    return END_COMPLETE;
}

void end_step_by_marker(run_ctx *ctx, session *s, int32_t code) {
    output_finish_truncation(ctx, s);
    if (s->cmd_mode) {
        size_t n = sizeof kCmdNote - 1;
        if (SESSION_BATCH_MAX - s->batch_len < n) session_flush_batch(ctx, s);
        std::memcpy(s->batch + s->batch_len, kCmdNote, n);
        s->batch_len += n;
        if (s->batch_started_ms == 0) s->batch_started_ms = now_ms();
        if (s->batch_len >= SESSION_BATCH_FLUSH) session_flush_batch(ctx, s);
    }
    session_send_step_done(ctx, s, 1, code, 0);
    session_end_step(ctx, s);
}

// Step running: pass pending on up to the step marker; ends the step on a complete end line.
void process_step(run_ctx *ctx, session *s) {
    const uint8_t *marker = reinterpret_cast<const uint8_t *>(s->step_marker);
    size_t mlen = s->step_marker_len;
    while (s->in_use && s->step_state == 1 && s->pending_len > 0) {
        const uint8_t *hit = memmem_find(s->pending, s->pending_len, marker, mlen);
        if (!hit) {
            size_t h = marker_partial_suffix(s);
            size_t pass = s->pending_len - h;
            // A line break right before a possible marker is held back too, so that whether it
            // is dropped does not depend on where a read ended.
            size_t hold = break_before(s->pending, pass);
            if (hold == 0 && h == 0 && pass > 0 && s->pending[pass - 1] == '\r') hold = 1;
            pass -= hold;
            output_sink(ctx, s, s->pending, pass);
            pending_drop_front(s, pass);
            return;
        }
        size_t e = static_cast<size_t>(hit - s->pending);
        int32_t code = 0;
        size_t end = 0;
        end_line kind = parse_end_line(hit + mlen, s->pending_len - e - mlen, &code, &end);
        if (kind == END_NOT) {
            output_sink(ctx, s, s->pending, e + 1);
            pending_drop_front(s, e + 1);
            continue;
        }
        const size_t before = e - break_before(s->pending, e);
        output_sink(ctx, s, s->pending, before);
        if (kind == END_INCOMPLETE) {
            // The line break stays with the marker: whether it is dropped is decided with the
            // end line, which may still turn out to be none.
            pending_drop_front(s, before);
            return;
        }
        end_step_by_marker(ctx, s, code);
        return;
    }
}

// While draining: 1 when the rest of pending is to be handled now, 0 when this read ends.
int drain(run_ctx *ctx, session *s, const uint8_t *buf, size_t n) {
    pending_append(s, buf, n);
    const uint8_t *marker = reinterpret_cast<const uint8_t *>(s->begin_marker);
    size_t mlen = s->begin_marker_len;
    const uint8_t *hit = memmem_find(s->pending, s->pending_len, marker, mlen);
    if (hit) {
        size_t after = static_cast<size_t>(hit - s->pending) + mlen;
        if (after == s->pending_len || (s->pending[after] == '\r' && after + 1 == s->pending_len)) {
            pending_drop_front(s, static_cast<size_t>(hit - s->pending));
            return 0;
        }
        if (s->pending[after] == '\r') after++;
        if (after < s->pending_len && s->pending[after] == '\n') after++;
        pending_drop_front(s, after);
    } else {
        size_t keep = mlen - 1 < s->pending_len ? mlen - 1 : s->pending_len;
        size_t drop = s->pending_len - keep;
        s->drained_bytes += drop;
        if (s->drained_bytes <= DRAIN_LIMIT) {
            pending_drop_front(s, drop);
            return 0;
        }
        std::fprintf(stderr, "begin drain overflow on %s — passing output through\n", s->id);
    }
    s->draining = 0;
    static_cast<void>(ctx);
    return s->pending_len > 0;
}

struct batch_target {
    run_ctx *ctx;
    session *s;
};

void batch_emit(void *arg, const uint8_t *bytes, size_t n) {
    const batch_target *t = static_cast<const batch_target *>(arg);
    session_batch_append(t->ctx, t->s, bytes, n);
}

}  // namespace

const uint8_t *memmem_find(const uint8_t *buf, size_t len, const uint8_t *needle, size_t nlen) {
    if (nlen == 0) return buf;
    if (nlen > len) return nullptr;
    return static_cast<const uint8_t *>(memmem(buf, len, needle, nlen));
}

void output_sink(run_ctx *ctx, session *s, const uint8_t *bytes, size_t n) {
    if (n == 0) return;
    if (n >= PROBE_TAIL_MAX) {
        std::memcpy(s->tail, bytes + n - PROBE_TAIL_MAX, PROBE_TAIL_MAX);
        s->tail_len = PROBE_TAIL_MAX;
    } else {
        if (s->tail_len + n > PROBE_TAIL_MAX) {
            const size_t drop = s->tail_len + n - PROBE_TAIL_MAX;
            std::memmove(s->tail, s->tail + drop, s->tail_len - drop);
            s->tail_len -= drop;
        }
        std::memcpy(s->tail + s->tail_len, bytes, n);
        s->tail_len += n;
    }
    batch_target target = {ctx, s};
    const limiter_sink sink = {batch_emit, &target};
    limiter_feed(&s->limiter, bytes, n, &sink);
}

void output_finish_truncation(run_ctx *ctx, session *s) {
    batch_target target = {ctx, s};
    const limiter_sink sink = {batch_emit, &target};
    limiter_finish(&s->limiter, &sink);
}

size_t marker_partial_suffix(const session *s) {
    size_t mlen = s->step_marker_len;
    if (mlen == 0) return 0;
    size_t max = mlen - 1 < s->pending_len ? mlen - 1 : s->pending_len;
    for (size_t h = max; h > 0; h--) {
        if (std::memcmp(s->pending + s->pending_len - h, s->step_marker, h) == 0) return h;
    }
    return 0;
}

size_t strip_escapes(int32_t *state, uint8_t *buf, size_t n) {
    int32_t st = *state;
    size_t o = 0;
    for (size_t i = 0; i < n; i++) {
        uint8_t b = buf[i];
        switch (st) {
            case 0:
                if (b == 0x1B)
                    st = 1;
                else
                    buf[o++] = b;
                break;
            case 1:
                if (b == '[')
                    st = 2;
                else if (b == ']')
                    st = 5;
                else if (b == '(' || b == ')' || b == '*' || b == '+')
                    st = 7;
                else
                    st = 0;
                break;
            case 2:
            case 3:
                if (b >= 0x40 && b <= 0x7E) {
                    if (b == 'G') buf[o++] = '\r';
                    st = 0;
                } else if (st == 2 && (b == '0' || b == '1')) {
                    st = 3;
                } else {
                    st = 4;
                }
                break;
            case 4:
                if (b >= 0x40 && b <= 0x7E) st = 0;
                break;
            case 5:
                if (b == 0x07)
                    st = 0;
                else if (b == 0x1B)
                    st = 6;
                break;
            case 6:
                st = b == '\\' ? 0 : 5;
                break;
            default:
                st = 0;
                break;
        }
    }
    *state = st;
    return o;
}

void session_feed(run_ctx *ctx, session *s, uint8_t *buf, size_t n) {
    // pending has room for one read and what is held back: longer input goes in read-sized
    // pieces, so that nothing is lost to its capacity.
    if (!s->in_use) return;
    while (n > RUN_READ_BUF) {
        session_feed(ctx, s, buf, RUN_READ_BUF);
        buf += RUN_READ_BUF;
        n -= RUN_READ_BUF;
    }
    n = strip_escapes(&s->strip_state, buf, n);
    if (n == 0) return;
    bool filled = false;
    if (s->draining) {
        if (!drain(ctx, s, buf, n)) return;
        filled = true;
    }
    if (s->step_state == 1) {
        if (!filled) pending_append(s, buf, n);
        process_step(ctx, s);
        return;
    }
    if (filled) {
        session_batch_append(ctx, s, s->pending, s->pending_len);
        s->pending_len = 0;
        return;
    }
    session_batch_append(ctx, s, buf, n);
}
