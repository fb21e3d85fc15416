#pragma once

#include <cstddef>
#include <cstdint>

// Output limiter: the head of a step's output passes (over-long lines cut), then only the tail
// is kept; a summary of what was left out and the tail follow when the step ends or is parked.
// Budgets count visible characters, so a line redrawn with CR costs its width once. What
// passes goes out through the caller's sink.

// Classifier state of terminal sequences.
struct term_state {
    uint8_t state;  // 0 text, 1 after ESC, 2 in CSI, 3 in OSC, 4 after ESC in OSC
    uint8_t params[8];
    uint8_t param_count;
};

enum {
    LIMITER_RING_MAX = 14096,
    LIMITER_LINE_MAX = 4096,  // the tail line editor
    PROBE_TAIL_MAX = 256,
};

struct output_limiter {
    int64_t head_limit;   // visible characters passed before truncation; -1 no limit
    uint64_t tail_chars;  // bytes of the tail ring kept (at most LIMITER_RING_MAX)
    int64_t line_cap;     // characters kept per line; -1 none (compared unsigned)
    uint64_t head_count;
    uint64_t total_count;
    int32_t truncated;
    int32_t summary_done;
    uint64_t column;
    uint64_t line_len;
    uint64_t line_max;
    uint64_t dropped;
    term_state term;
    uint8_t ring[LIMITER_RING_MAX];
    uint64_t ring_len;
    // The tail line editor: the ring receives each line in its final, redrawn form.
    uint8_t edit_line[LIMITER_LINE_MAX];
    size_t edit_len;
    size_t edit_cursor;
    size_t edit_max;
    term_state edit_term;
};

// Where the limiter's output goes.
struct limiter_sink {
    void (*emit)(void *arg, const uint8_t *bytes, size_t n);
    void *arg;
};

// Byte classes of term_classify.
enum { TERM_PRINT = 0, TERM_LF = 1, TERM_CR = 2, TERM_ERASE = 3, TERM_SEQ = 4 };

int term_classify(term_state *t, uint8_t byte);

// Sets the limits of the run's "output" value (raw span, may be NULL) and clears the step's
// counters, ring and tail line editor.
void limiter_arm(output_limiter *l, const char *mode, size_t mode_len);

// Clears counters, line state, ring and tail line editor, keeping the limits (after a park).
void limiter_reset(output_limiter *l);

// Step output: what passes goes to the sink.
void limiter_feed(output_limiter *l, const uint8_t *bytes, size_t n, const limiter_sink *sink);

// The summary and the tail, once per step; nothing when the step was not truncated.
void limiter_finish(output_limiter *l, const limiter_sink *sink);
