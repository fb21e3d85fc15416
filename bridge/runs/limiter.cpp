#include "bridge/runs/limiter.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bridge/runs/session.h"

namespace {

struct limiter_mode {
    int64_t head_limit;
    uint64_t tail_chars;
    int64_t line_cap;
};

const limiter_mode kDefaultMode = {10000, 10000, 300};
const limiter_mode kWideMode = {10000, 10000, -1};
const limiter_mode kFullMode = {262144, 0, 300};
const limiter_mode kRawMode = {-1, 0, -1};

void clear_line_editor(session *s) {
    s->line_len = 0;
    s->line_cursor = 0;
    s->line_max = 0;
    memset(&s->line_term, 0, sizeof s->line_term);
}

void clear_counters(output_limiter *l) {
    l->head_count = 0;
    l->total_count = 0;
    l->truncated = 0;
    l->summary_done = 0;
    l->column = 0;
    l->line_len = 0;
    l->line_max = 0;
    l->dropped = 0;
    memset(&l->term, 0, sizeof l->term);
    l->ring_len = 0;
}

int dropped_note(char *buf, size_t cap, uint64_t dropped) {
    return snprintf(buf, cap, " ...[+%zu chars]", (size_t)dropped);
}

// The tail line editor: the ring receives each line in its final, redrawn form.
uint64_t tail_edit(session *s, const uint8_t *bytes, size_t n) {
    output_limiter *l = &s->limiter;
    uint64_t count = 0;
    for (size_t i = 0; i < n; i++) {
        uint8_t b = bytes[i];
        switch (term_classify(&s->line_term, b)) {
            case TERM_PRINT:
                if (s->line_cursor > LIMITER_LINE_MAX - 1) {
                    tail_ring_append(l, s->line, s->line_len);
                    s->line_len = 0;
                    s->line_cursor = 0;
                    s->line_max = 0;
                }
                s->line[s->line_cursor++] = b;
                if (s->line_len < s->line_cursor) s->line_len = s->line_cursor;
                if (s->line_max < s->line_len) {
                    s->line_max = s->line_len;
                    count++;
                }
                break;
            case TERM_LF:
                tail_ring_append(l, s->line, s->line_len);
                tail_ring_append(l, (const uint8_t *)"\n", 1);
                s->line_len = 0;
                s->line_cursor = 0;
                s->line_max = 0;
                count++;
                break;
            case TERM_CR:
                s->line_cursor = 0;
                break;
            case TERM_ERASE:
                s->line_len = s->line_cursor;
                break;
            default:
                break;
        }
    }
    return count;
}

}  // namespace

int term_classify(term_state *t, uint8_t b) {
    switch (t->state) {
        case 0:
            if (b == 0x1B) {
                t->state = 1;
                return TERM_SEQ;
            }
            if (b == '\n') return TERM_LF;
            if (b == '\r') return TERM_CR;
            return TERM_PRINT;
        case 1:
            if (b == '[') {
                t->state = 2;
                t->param_count = 0;
            } else if (b == ']') {
                t->state = 3;
            } else {
                t->state = 0;
            }
            return TERM_SEQ;
        case 2:
            if (b >= 0x40 && b <= 0x7E) {
                t->state = 0;
                bool none = t->param_count == 0;
                bool one = t->param_count == 1;
                if (b == 'G' && (none || (one && t->params[0] == '1'))) return TERM_CR;
                if (b == 'K' && (none || (one && t->params[0] == '0'))) return TERM_ERASE;
                return TERM_SEQ;
            }
            if (t->param_count < sizeof t->params) t->params[t->param_count++] = b;
            return TERM_SEQ;
        case 3:
            if (b == 0x07)
                t->state = 0;
            else if (b == 0x1B)
                t->state = 4;
            return TERM_SEQ;
        default:
            t->state = b == '\\' ? 0 : 3;
            return TERM_SEQ;
    }
}

void limiter_arm(session *s, const char *mode, size_t mode_len) {
    const limiter_mode *m = &kDefaultMode;
    if (mode && mode_len == 4 && memcmp(mode, "wide", 4) == 0) m = &kWideMode;
    if (mode && mode_len == 4 && memcmp(mode, "full", 4) == 0) m = &kFullMode;
    if (mode && mode_len == 3 && memcmp(mode, "raw", 3) == 0) m = &kRawMode;
    output_limiter *l = &s->limiter;
    l->head_limit = m->head_limit;
    l->tail_chars = m->tail_chars;
    l->line_cap = m->line_cap;
    clear_counters(l);
    clear_line_editor(s);
}

void limiter_reset(session *s) {
    clear_counters(&s->limiter);
    clear_line_editor(s);
}

void tail_ring_append(output_limiter *l, const uint8_t *bytes, size_t n) {
    size_t cap = l->tail_chars < (uint64_t)LIMITER_RING_MAX ? (size_t)l->tail_chars
                                                            : (size_t)LIMITER_RING_MAX;
    if (cap == 0 || n == 0) return;
    if (n >= cap) {
        memcpy(l->ring, bytes + n - cap, cap);
        l->ring_len = cap;
        return;
    }
    if (l->ring_len + n > cap) {
        size_t drop = (size_t)l->ring_len + n - cap;
        memmove(l->ring, l->ring + drop, (size_t)l->ring_len - drop);
        l->ring_len -= drop;
    }
    memcpy(l->ring + l->ring_len, bytes, n);
    l->ring_len += n;
}

uint64_t output_line_limit(run_ctx *ctx, session *s, const uint8_t *bytes, size_t n) {
    output_limiter *l = &s->limiter;
    size_t cap = 2 * n + 64;
    uint8_t *out = (uint8_t *)malloc(cap);
    if (!out) {
        session_batch_append(ctx, s, bytes, n);
        return n;
    }
    size_t o = 0;
    uint64_t count = 0;
    const uint64_t line_cap = (uint64_t)l->line_cap;  // -1 never cuts
    for (size_t i = 0; i < n; i++) {
        uint8_t b = bytes[i];
        switch (term_classify(&l->term, b)) {
            case TERM_PRINT:
                if (l->column < line_cap) {
                    out[o++] = b;
                    if (l->line_len == l->column) l->line_len++;
                    if (l->line_max < l->line_len) {
                        l->line_max = l->line_len;
                        count++;
                    }
                    l->column++;
                } else {
                    l->dropped++;
                }
                break;
            case TERM_LF:
                if (l->dropped > 0) {
                    char note[48];
                    int k = dropped_note(note, sizeof note, l->dropped);
                    if (k > 0 && o + (size_t)k < cap) {
                        memcpy(out + o, note, (size_t)k);
                        o += (size_t)k;
                    }
                    l->dropped = 0;
                }
                if (o < cap) out[o++] = b;
                l->column = 0;
                l->line_len = 0;
                l->line_max = 0;
                count++;
                break;
            case TERM_CR:
                out[o++] = b;
                l->column = 0;
                break;
            case TERM_ERASE:
                out[o++] = b;
                l->line_len = l->column;
                break;
            default:
                out[o++] = b;
                break;
        }
    }
    session_batch_append(ctx, s, out, o);
    free(out);
    return count;
}

void output_sink(run_ctx *ctx, session *s, const uint8_t *bytes, size_t n) {
    if (n == 0) return;
    if (n >= PROBE_TAIL_MAX) {
        memcpy(s->tail, bytes + n - PROBE_TAIL_MAX, PROBE_TAIL_MAX);
        s->tail_len = PROBE_TAIL_MAX;
    } else {
        if (s->tail_len + n > PROBE_TAIL_MAX) {
            size_t drop = s->tail_len + n - PROBE_TAIL_MAX;
            memmove(s->tail, s->tail + drop, s->tail_len - drop);
            s->tail_len -= drop;
        }
        memcpy(s->tail + s->tail_len, bytes, n);
        s->tail_len += n;
    }
    output_limiter *l = &s->limiter;
    if (l->head_limit < 0) {
        l->total_count += output_line_limit(ctx, s, bytes, n);
        return;
    }
    while (l->head_count < (uint64_t)l->head_limit) {
        size_t left = (size_t)((uint64_t)l->head_limit - l->head_count);
        size_t k = n < left ? n : left;
        uint64_t c = output_line_limit(ctx, s, bytes, k);
        l->head_count += c;
        l->total_count += c;
        if (k == n) return;
        bytes += k;
        n -= k;
    }
    l->truncated = 1;
    l->total_count += tail_edit(s, bytes, n);
}

void output_finish_truncation(run_ctx *ctx, session *s) {
    output_limiter *l = &s->limiter;
    if (!l->truncated || l->summary_done) return;
    l->summary_done = 1;
    if (s->line_len > 0) tail_ring_append(l, s->line, s->line_len);
    clear_line_editor(s);
    uint64_t shown = l->ring_len + l->head_count;
    uint64_t left_out = l->total_count > shown ? l->total_count - shown : 0;
    char note[96];
    int k = snprintf(note, sizeof note, "\n\n... [truncated %zu chars] ...\n\n", (size_t)left_out);
    if (k > 0) session_batch_append(ctx, s, (const uint8_t *)note, (size_t)k);
    if (l->ring_len > 0) {
        l->column = 0;
        l->line_len = 0;
        l->line_max = 0;
        l->dropped = 0;
        memset(&l->term, 0, sizeof l->term);
        output_line_limit(ctx, s, l->ring, (size_t)l->ring_len);
        if (l->line_cap >= 0 && l->dropped > 0) {
            k = dropped_note(note, sizeof note, l->dropped);
            if (k > 0) session_batch_append(ctx, s, (const uint8_t *)note, (size_t)k);
            l->dropped = 0;
        }
    }
}
