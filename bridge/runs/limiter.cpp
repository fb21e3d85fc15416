#include "bridge/runs/limiter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void emit(const limiter_sink *sink, const uint8_t *bytes, size_t n) {
    sink->emit(sink->arg, bytes, n);
}

void clear_line_editor(output_limiter *l) {
    l->edit_len = 0;
    l->edit_cursor = 0;
    l->edit_max = 0;
    std::memset(&l->edit_term, 0, sizeof l->edit_term);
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
    std::memset(&l->term, 0, sizeof l->term);
    l->ring_len = 0;
}

int dropped_note(char *buf, size_t cap, uint64_t dropped) {
    return std::snprintf(buf, cap, " ...[+%zu chars]", static_cast<size_t>(dropped));
}

void tail_ring_append(output_limiter *l, const uint8_t *bytes, size_t n) {
    const size_t cap = l->tail_chars < static_cast<uint64_t>(LIMITER_RING_MAX)
                           ? static_cast<size_t>(l->tail_chars)
                           : static_cast<size_t>(LIMITER_RING_MAX);
    if (cap == 0 || n == 0) return;
    if (n >= cap) {
        std::memcpy(l->ring, bytes + n - cap, cap);
        l->ring_len = cap;
        return;
    }
    if (l->ring_len + n > cap) {
        const size_t drop = static_cast<size_t>(l->ring_len) + n - cap;
        std::memmove(l->ring, l->ring + drop, static_cast<size_t>(l->ring_len) - drop);
        l->ring_len -= drop;
    }
    std::memcpy(l->ring + l->ring_len, bytes, n);
    l->ring_len += n;
}

void end_edit_line(output_limiter *l) {
    l->edit_len = 0;
    l->edit_cursor = 0;
    l->edit_max = 0;
}

// The tail line editor: the ring receives each line in its final, redrawn form.
uint64_t tail_edit(output_limiter *l, const uint8_t *bytes, size_t n) {
    uint64_t count = 0;
    for (size_t i = 0; i < n; i++) {
        const uint8_t b = bytes[i];
        switch (term_classify(&l->edit_term, b)) {
            case TERM_PRINT:
                if (l->edit_cursor > LIMITER_LINE_MAX - 1) {
                    tail_ring_append(l, l->edit_line, l->edit_len);
                    end_edit_line(l);
                }
                l->edit_line[l->edit_cursor++] = b;
                if (l->edit_len < l->edit_cursor) l->edit_len = l->edit_cursor;
                if (l->edit_max < l->edit_len) {
                    l->edit_max = l->edit_len;
                    count++;
                }
                break;
            case TERM_LF:
                tail_ring_append(l, l->edit_line, l->edit_len);
                tail_ring_append(l, reinterpret_cast<const uint8_t *>("\n"), 1);
                end_edit_line(l);
                count++;
                break;
            case TERM_CR:
                l->edit_cursor = 0;
                break;
            case TERM_ERASE:
                l->edit_len = l->edit_cursor;
                break;
            default:
                break;
        }
    }
    return count;
}

// The per-line cap; emits and returns the visible count.
uint64_t line_limit(output_limiter *l, const uint8_t *bytes, size_t n, const limiter_sink *sink) {
    const size_t cap = 2 * n + 64;
    uint8_t *out = static_cast<uint8_t *>(std::malloc(cap));
    if (!out) {
        emit(sink, bytes, n);
        return n;
    }
    size_t o = 0;
    uint64_t count = 0;
    const uint64_t line_cap = static_cast<uint64_t>(l->line_cap);  // -1 never cuts
    for (size_t i = 0; i < n; i++) {
        const uint8_t b = bytes[i];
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
                    const int k = dropped_note(note, sizeof note, l->dropped);
                    if (k > 0 && o + static_cast<size_t>(k) < cap) {
                        std::memcpy(out + o, note, static_cast<size_t>(k));
                        o += static_cast<size_t>(k);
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
    emit(sink, out, o);
    std::free(out);
    return count;
}

void emit_note(const limiter_sink *sink, const char *note, int k) {
    if (k > 0) emit(sink, reinterpret_cast<const uint8_t *>(note), static_cast<size_t>(k));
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

void limiter_arm(output_limiter *l, const char *mode, size_t mode_len) {
    const limiter_mode *m = &kDefaultMode;
    if (mode && mode_len == 4 && std::memcmp(mode, "wide", 4) == 0) m = &kWideMode;
    if (mode && mode_len == 4 && std::memcmp(mode, "full", 4) == 0) m = &kFullMode;
    if (mode && mode_len == 3 && std::memcmp(mode, "raw", 3) == 0) m = &kRawMode;
    l->head_limit = m->head_limit;
    l->tail_chars = m->tail_chars;
    l->line_cap = m->line_cap;
    clear_counters(l);
    clear_line_editor(l);
}

void limiter_reset(output_limiter *l) {
    clear_counters(l);
    clear_line_editor(l);
}

void limiter_feed(output_limiter *l, const uint8_t *bytes, size_t n, const limiter_sink *sink) {
    if (n == 0) return;
    if (l->head_limit < 0) {
        l->total_count += line_limit(l, bytes, n, sink);
        return;
    }
    while (l->head_count < static_cast<uint64_t>(l->head_limit)) {
        const size_t left =
            static_cast<size_t>(static_cast<uint64_t>(l->head_limit) - l->head_count);
        const size_t k = n < left ? n : left;
        const uint64_t c = line_limit(l, bytes, k, sink);
        l->head_count += c;
        l->total_count += c;
        if (k == n) return;
        bytes += k;
        n -= k;
    }
    l->truncated = 1;
    l->total_count += tail_edit(l, bytes, n);
}

void limiter_finish(output_limiter *l, const limiter_sink *sink) {
    if (!l->truncated || l->summary_done) return;
    l->summary_done = 1;
    if (l->edit_len > 0) tail_ring_append(l, l->edit_line, l->edit_len);
    clear_line_editor(l);
    const uint64_t shown = l->ring_len + l->head_count;
    const uint64_t left_out = l->total_count > shown ? l->total_count - shown : 0;
    char note[96];
    emit_note(sink, note,
              std::snprintf(note, sizeof note, "\n\n... [truncated %zu chars] ...\n\n",
                            static_cast<size_t>(left_out)));
    if (l->ring_len > 0) {
        l->column = 0;
        l->line_len = 0;
        l->line_max = 0;
        l->dropped = 0;
        std::memset(&l->term, 0, sizeof l->term);
        line_limit(l, l->ring, static_cast<size_t>(l->ring_len), sink);
        if (l->line_cap >= 0 && l->dropped > 0) {
            emit_note(sink, note, dropped_note(note, sizeof note, l->dropped));
            l->dropped = 0;
        }
    }
}
