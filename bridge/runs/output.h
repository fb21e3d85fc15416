#pragma once

#include <cstddef>
#include <cstdint>

// The output pipeline of a session's shell: terminal sequences stripped, everything before the
// step's begin marker dropped, the end line with the exit code recognised and cut out, the rest
// handed to the limiter. Reading and processing are separate, so that tests and fuzzing drive
// the same calls as the tick: session_feed is everything after the read.

struct run_ctx;
struct session;

enum { DRAIN_LIMIT = 65536 };

// The session's entry to its limiter for step output (the probe's tail is kept on the way);
// what passes goes to the session's batch.
void output_sink(run_ctx *ctx, session *s, const uint8_t *bytes, size_t n);
// The limiter's summary and tail into the batch, once per step.
void output_finish_truncation(run_ctx *ctx, session *s);

// Processes bytes read from the shell; buf is modified (stripped in place).
void session_feed(run_ctx *ctx, session *s, uint8_t *buf, size_t n);

// Strips terminal sequences in place with the session's stripper state; the kept length.
size_t strip_escapes(int32_t *state, uint8_t *buf, size_t n);

// First occurrence of needle, or NULL (an empty needle is found at the start).
const uint8_t *memmem_find(const uint8_t *buf, size_t len, const uint8_t *needle, size_t nlen);

// The longest tail of pending that equals the first bytes of the step marker (at most its
// length - 1); 0 when none.
size_t marker_partial_suffix(const session *s);
